// The pages of the XML trees in huge-page blocks: the pool is on from the start of the program
// (under the sanitizers too); trees that live, die and are made again in any order keep their
// content, also when they need more than one block; and under AddressSanitizer a page given back,
// or a byte past a page, is caught as in malloc's memory.
#include "platform/sanitizer.h"
#include "platform/xml_pages.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

using sorvik::platform::use_xml_page_pool;
using sorvik::platform::xml_page_pool_in_use;

namespace {

// The value of element i of tree `tag`: the two apart, and now and then a string above
// pugixml's threshold for a page of its own.
std::string value_of(int tag, int i) {
    return std::to_string(tag) + ":" + std::to_string(i) + (i % 997 == 0 ? std::string(20000, 'x') : "");
}

void append_items(pugi::xml_node root, int tag, int from, int to) {
    for (int i = from; i < to; ++i) {
        pugi::xml_node e = root.append_child("item");
        e.append_attribute("n") = i;
        e.text().set(value_of(tag, i).c_str());
    }
}

std::unique_ptr<pugi::xml_document> make_tree(int tag, int count) {
    auto doc = std::make_unique<pugi::xml_document>();
    append_items(doc->append_child("root"), tag, 0, count);
    return doc;
}

void expect_tree(const pugi::xml_document& doc, int tag, int count) {
    int i = 0;
    for (pugi::xml_node e = doc.child("root").first_child(); e; e = e.next_sibling(), ++i) {
        ASSERT_EQ(e.attribute("n").as_int(-1), i) << "tree " << tag;
        ASSERT_EQ(std::string(e.text().get()), value_of(tag, i)) << "tree " << tag << " element " << i;
    }
    EXPECT_EQ(i, count) << "tree " << tag;
}

}  // namespace

TEST(XmlPages, IsOnBeforeMain) {
    // Nothing of this program called use_xml_page_pool(): the pool was set before main.
    EXPECT_TRUE(xml_page_pool_in_use());
}

TEST(XmlPages, TreesKeepTheirContentWhateverTheOrderOfTheirLives) {
    ASSERT_TRUE(xml_page_pool_in_use());
    use_xml_page_pool();
    use_xml_page_pool();  // a second call changes nothing
    std::map<int, std::pair<std::unique_ptr<pugi::xml_document>, int>> trees;
    // A large one needs more than one block of 32 MiB; small ones share a block.
    const int sizes[] = {300000, 40, 2500, 1, 60000, 700};
    for (int t = 0; t < 6; ++t) trees[t] = {make_tree(t, sizes[t]), sizes[t]};
    for (const auto& [tag, tree] : trees) expect_tree(*tree.first, tag, tree.second);

    // Every other one goes; new ones take the pages given back; the rest is untouched.
    for (int t : {0, 2, 4}) trees.erase(t);
    for (int t = 6; t < 10; ++t) trees[t] = {make_tree(t, 5000 * t), 5000 * t};
    for (const auto& [tag, tree] : trees) expect_tree(*tree.first, tag, tree.second);

    // A tree that grows after others were made and freed around it.
    append_items(trees[1].first->child("root"), 1, trees[1].second, 90000);
    trees[1].second = 90000;
    trees.erase(9);
    for (const auto& [tag, tree] : trees) expect_tree(*tree.first, tag, tree.second);

    // All gone, then a tree again (the last block was emptied, the others given back).
    trees.clear();
    auto last = make_tree(42, 20000);
    expect_tree(*last, 42, 20000);
}

// The pool tells the sanitizer about its memory under this same condition (platform/sanitizer.h);
// a tree configured with the sanitizers that did not meet it would lose the test below unseen.
#if defined(SORVIK_SANITIZED_TREE)
static_assert(SORVIK_ADDRESS_SANITIZER, "a sanitized tree without AddressSanitizer's mark");
#endif
#if SORVIK_ADDRESS_SANITIZER
namespace {

constexpr std::size_t kPage = 32768;  // pugixml's page of nodes: one slot of the pool

char* take_page() { return static_cast<char*>(pugi::get_memory_allocation_function()(kPage)); }
void give_back(char* page) { pugi::get_memory_deallocation_function()(page); }

}  // namespace

TEST(XmlPagesDeathTest, ThePoolsMemoryIsWatchedAsMallocsIs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(xml_page_pool_in_use());
    // A page handed out is usable to its last byte.
    char* page = take_page();
    page[0] = 1;
    page[kPage - 1] = 2;
    give_back(page);
    // A byte past it is not, nor the page once given back: it waits before it is handed out again,
    // so the pages taken after it are others and it stays poisoned.
    EXPECT_DEATH(
        {
            char* p = take_page();
            p[kPage] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            char* p = take_page();
            give_back(p);
            std::vector<char*> taken;
            for (int i = 0; i < 8; ++i) taken.push_back(take_page());
            p[100] = 1;
        },
        "use-after-poison");
}
#endif
