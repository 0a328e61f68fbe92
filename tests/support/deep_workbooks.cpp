/*
 * Builds a small workbook with an embedded Python script, then plants a run of nested elements in
 * one of its XML parts. write_deep_workbook passes the script a path, a part word and a level
 * count, in that order, and part_word supplies the word. The script saves the plain workbook
 * first, then copies its archive entry by entry to a .tmp file beside it, with the chosen part
 * changed, and moves the copy over the path. It stops with an error when the change leaves the
 * part as it was, so a missing insertion point shows up as a failure.
 */
#include "support/deep_workbooks.h"

#include "support/python_peer.h"

namespace sorvik::test {

namespace {

// The workbook by openpyxl, then the part rewritten with the standard zipfile module (the
// order and the compression of every other entry kept).
const char* const kScript = R"PY(
import re, sys, zipfile, shutil
import openpyxl
from openpyxl.comments import Comment

path, part, levels = sys.argv[1], sys.argv[2], int(sys.argv[3])
queue_rows = [[str(n), text] for n, text in
              enumerate(["The first passage is short.", "두 번째 지문 and English.", "A third one, with a comma."], 1)]
gist_rows = [[str(n), "Passage %d of the gist sheet." % n, "What is the gist?", "②", "해설 %d" % n] for n in range(1, 4)]
note = "이 지문을 확인하세요."
wb = openpyxl.Workbook()
queue = wb.active
queue.title = "대기열"
for row in queue_rows:
    queue.append(row)
gist = wb.create_sheet("요지_Normal")
for row in gist_rows:
    gist.append(row)
gist["B2"].comment = Comment(note, "teacher")
wb.save(path)

def rewrite(changes):
    with zipfile.ZipFile(path) as z, zipfile.ZipFile(path + ".tmp", "w") as out:
        names = z.namelist()
        for item in z.infolist():
            body = z.read(item.filename)
            if item.filename in changes:
                body = changes[item.filename](body.decode()).encode()
            out.writestr(item, body)
        for name, change in changes.items():
            if name not in names:
                out.writestr(name, change(""), zipfile.ZIP_DEFLATED)
    shutil.move(path + ".tmp", path)

if part == "strings":
    # openpyxl writes its texts inline; Excel and most other programs keep them in the shared
    # strings, where every cell names its text by number.
    strings = []
    def shared(xml):
        def one(m):
            strings.append(m.group(3))
            return "<c %st=\"s\"%s><v>%d</v></c>" % (m.group(1), m.group(2), len(strings) - 1)
        return re.sub(r'<c ([^>]*?)t="inlineStr"([^>]*)><is>(<t[^>]*>.*?</t>)</is></c>', one, xml)
    with zipfile.ZipFile(path) as z:
        sheets = [n for n in z.namelist() if n.startswith("xl/worksheets/sheet")]
    changes = {n: shared for n in sorted(sheets)}
    rewrite(changes)
    MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    table = '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>' % (
        MAIN, len(strings), len(strings), "".join("<si>%s</si>" % t for t in strings))
    rewrite({
        "xl/sharedStrings.xml": lambda _: table,
        "xl/_rels/workbook.xml.rels": lambda xml: xml.replace("</Relationships>",
            '<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
            'Target="sharedStrings.xml"/></Relationships>'),
        "[Content_Types].xml": lambda xml: xml.replace("</Types>",
            '<Override PartName="/xl/sharedStrings.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'),
    })
if levels == 0:
    sys.exit(0)

z = zipfile.ZipFile(path)
names = z.namelist()
def rels_of(p):
    d, f = p.rsplit("/", 1)
    return d + "/_rels/" + f + ".rels"
def target(rels_part, rel_type):
    rels = z.read(rels_part).decode()
    for m in re.finditer(r"<Relationship [^>]*>", rels):
        tag = m.group(0)
        if re.search(r'Type="[^"]*/%s"' % rel_type, tag):
            t = re.search(r'Target="([^"]+)"', tag).group(1)
            base = rels_part.split("/_rels/")[0]
            parts = (t.lstrip("/") if t.startswith("/") else base + "/" + t).split("/")
            out = []
            for piece in parts:
                if piece == "..": out.pop()
                elif piece not in ("", "."): out.append(piece)
            return "/".join(out)
    raise SystemExit("no %s in %s" % (rel_type, rels_part))
def sheet_part(name):
    wbxml = z.read("xl/workbook.xml").decode()
    rid = re.search(r'<sheet [^>]*name="%s"[^>]*r:id="([^"]+)"' % name, wbxml).group(1)
    rels = z.read("xl/_rels/workbook.xml.rels").decode()
    t = re.search(r'<Relationship [^>]*Id="%s"[^>]*>' % rid, rels) or re.search(r'<Relationship [^>]*Target="[^"]+"[^>]*Id="%s"' % rid, rels)
    t = re.search(r'Target="([^"]+)"', t.group(0)).group(1).lstrip("/")
    return t if t.startswith("xl/") else "xl/" + t

def nested(count):
    return "<a>" * count + "</a>" * count

if part == "sheet":
    name = sheet_part("대기열")
    # worksheet 1 > extLst 2 > ext 3 > a ...
    insert = '<extLst><ext uri="{x}">' + nested(levels - 3) + "</ext></extLst>"
    change = lambda xml: xml.replace("</worksheet>", insert + "</worksheet>")
elif part == "comments":
    name = target(rels_of(sheet_part("요지_Normal")), "comments")
    # comments 1 > a ...
    change = lambda xml: xml.replace("</commentList>", "</commentList>" + nested(levels - 1))
elif part == "rows":
    name = sheet_part("대기열")
    # worksheet 1 > sheetData 2 > row 3 > a ...
    change = lambda xml: xml.replace("</row>", nested(levels - 3) + "</row>", 1)
elif part == "strings":
    name = "xl/sharedStrings.xml"
    # sst 1 > si 2 > a ...
    change = lambda xml: xml.replace("</si>", nested(levels - 2) + "</si>", 1)
else:
    name = "xl/styles.xml"
    # styleSheet 1 > cellXfs 2 > xf 3 > extLst 4 > ext 5 > a ...
    def change(xml):
        m = re.search(r"<cellXfs[^>]*>\s*<xf\b[^>]*?(/?)>", xml)
        insert = '<extLst><ext uri="{x}">' + nested(levels - 5) + "</ext></extLst>"
        if m.group(1):
            return xml[:m.end() - 2] + ">" + insert + "</xf>" + xml[m.end():]
        return xml[:m.end()] + insert + xml[m.end():]
data = z.read(name).decode()
changed = change(data)
if changed == data:
    raise SystemExit("nothing changed in " + name)
out = zipfile.ZipFile(path + ".tmp", "w")
for item in z.infolist():
    body = z.read(item.filename)
    if item.filename == name:
        body = changed.encode()
    out.writestr(item, body)
out.close()
z.close()
shutil.move(path + ".tmp", path)
)PY";

// The script compares these words with its second argument, so a word changed here must change
// there too. Each branch of the script subtracts the elements that already enclose the insertion
// point, so that the innermost nested element lands on the requested level.
const char* part_word(DeepPart part) {
    switch (part) {
        // With 10 levels, the worksheet, extLst and ext elements take levels 1 to 3, so the script
        // adds 10 - 3 = 7 nested elements.
        case DeepPart::SheetExtension: return "sheet";
        // The script finds this part through the relationships of the sheet that carries the note,
        // not by a fixed name. Its root takes level 1, so 10 levels add 9 elements.
        case DeepPart::Comments: return "comments";
        // The script does not test for this word: its final else branch handles it, and would
        // handle an unknown word the same way. Five enclosing elements leave 5 of 10 levels. A
        // first xf that closes itself is opened up and given an end tag, so that the extension
        // list can go inside.
        case DeepPart::CellFormat: return "styles";
        // Three enclosing elements leave 7 of 10 levels. A count of 3 would add nothing, and the
        // script would end with its "nothing changed" error.
        case DeepPart::Rows: return "rows";
        // The script tests for this word twice. It first moves the inline texts into a shared
        // strings part and numbers them as it meets them, which happens even with 0 levels. It
        // then nests levels - 2 elements in the first string item.
        case DeepPart::SharedStrings: return "strings";
    }
    return "";
}

}  // namespace

// Success rests on the script's exit code alone. The plain workbook is saved before the nesting
// starts, so a file may be at the path even after false is returned.
bool write_deep_workbook(const QString& path, DeepPart part, int levels, QString* why) {
    // The script and the sheet names in it hold Korean text, hence the UTF-8 conversion; the part
    // words are plain ASCII.
    const PeerResult r =
        run_python(QString::fromUtf8(kScript), {path, QString::fromLatin1(part_word(part)), QString::number(levels)});
    if (r.exit_code == 0) return true;
    // Python prints the message of a SystemExit or an uncaught exception to its error output, so
    // that text comes first in the reason.
    if (why) *why = QString::fromUtf8(r.err + r.out);
    return false;
}

}  // namespace sorvik::test
