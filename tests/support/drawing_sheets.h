// A workbook written by python3-openpyxl whose sheets hold nothing but a drawing: "차트" a chart,
// "그림" a picture, beside a chartsheet "차트시트", the data sheet "자료" the charts draw, the program's
// "대기열" and "요지_Normal", and "빈 시트" that holds nothing at all. Run with the path as
// sys.argv[1] after "import sys, openpyxl".
#pragma once

#include <QString>

namespace sorvik::test {

inline const QString kDrawingSheetsScript = QStringLiteral(R"(
import base64
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
class Png(Image):  # a picture without the imaging library openpyxl would measure it with
    def __init__(self, data):
        self.data = data; self.ref = None; self.width = self.height = 32; self.format = "png"
    def _data(self): return self.data
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"; q.append([1, "P1"])
wb.create_sheet("요지_Normal").append([1, "P1", "Q1", "①", "E1"])
data = wb.create_sheet("자료")
for r in range(1, 4): data.append(["x%d" % r, r])
def bars():
    chart = BarChart(); chart.add_data(Reference(data, min_col=2, min_row=1, max_row=3)); return chart
wb.create_sheet("차트").add_chart(bars(), "B2")
wb.create_sheet("그림").add_image(Png(base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC")), "B2")
wb.create_chartsheet("차트시트").add_chart(bars())
wb.create_sheet("빈 시트")
wb.save(sys.argv[1])
)");

}  // namespace sorvik::test
