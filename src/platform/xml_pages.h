// Where the XML trees take their memory pages from (see xml_pages.cpp).
#pragma once

namespace sorvik::platform {

// Makes pugixml take its pages from blocks in huge pages (once per process; later calls do
// nothing). Done before main in every program that writes documents; trees made before keep
// their memory and give it back as before.
void use_xml_page_pool();

// True when pugixml takes its pages from the pool (on Linux, from the start of the program).
bool xml_page_pool_in_use();

}  // namespace sorvik::platform
