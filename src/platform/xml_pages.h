// Where the XML trees take their memory pages from (see xml_pages.cpp).
#pragma once

namespace sorvik::platform {

// Makes pugixml take its pages from blocks in huge pages from now on (once per process; later
// calls do nothing). Trees made before keep their memory and give it back as before.
void use_xml_page_pool();

}  // namespace sorvik::platform
