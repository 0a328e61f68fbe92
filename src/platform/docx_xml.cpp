// DOM helpers of the .docx layer: schema orders, attributes, run text, shared property
// setters and picture sniffing.
#include "platform/docx_internal.h"
#include "platform/xml_depth.h"

#include <QtGlobal>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace sorvik::platform::docx::detail {

// These lists hold child names in the sequence the format's schema asks for. A name's position is
// what Order::index returns and what ensure_child compares to place a new element, so moving a
// name changes where elements are written. A child in the tree that is not listed has the index -1
// and never counts as standing later.
const Order kPPrOrder = {
    "w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl",
    "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens",
    "w:kinsoku", "w:wordWrap", "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN",
    "w:bidi", "w:adjustRightInd", "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing",
    "w:mirrorIndents", "w:suppressOverlap", "w:jc", "w:textDirection", "w:textAlignment",
    "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr", "w:sectPr", "w:pPrChange"};

const Order kRPrOrder = {
    "w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i",
    "w:iCs", "w:caps", "w:smallCaps", "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss",
    "w:imprint", "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing",
    "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr",
    "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout",
    "w:specVanish", "w:oMath", "w:rPrChange"};

const Order kPBdrOrder = {"w:top", "w:left", "w:bottom", "w:right", "w:between", "w:bar"};

const Order kTblPrOrder = {
    "w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
    "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders",
    "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook", "w:tblCaption", "w:tblDescription",
    "w:tblPrChange"};

// w:start and w:left are two spellings of one side, as are w:end and w:right; both are listed so
// that a border of either spelling has its place.
const Order kTblBordersOrder = {"w:top", "w:start", "w:left", "w:bottom", "w:end", "w:right",
                                "w:insideH", "w:insideV"};

const Order kTcPrOrder = {
    "w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
    "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark",
    "w:headers", "w:cellIns", "w:cellDel", "w:cellMerge", "w:tcPrChange"};

// valid_edge accepts an edge if the list it is given holds it, so this list also decides which
// borders a cell can have: the two diagonals stand here and not in the table's list.
const Order kTcBordersOrder = {"w:top", "w:start", "w:left", "w:bottom", "w:end", "w:right",
                               "w:insideH", "w:insideV", "w:tl2br", "w:tr2bl"};

const Order kTcMarOrder = {"w:top", "w:start", "w:left", "w:bottom", "w:end", "w:right"};

// The row properties are a choice in any order; this is the order Word writes them in.
const Order kTrPrOrder = {"w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
                          "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc", "w:hidden",
                          "w:ins", "w:del", "w:trPrChange"};

const Order kSectPrOrder = {
    "w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type", "w:pgSz",
    "w:pgMar", "w:paperSrc", "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols", "w:formProt",
    "w:vAlign", "w:noEndnote", "w:titlePg", "w:textDirection", "w:bidi", "w:rtlGutter",
    "w:docGrid", "w:printerSettings", "w:sectPrChange"};

const Order kStyleOrder = {
    "w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine", "w:hidden",
    "w:uiPriority", "w:semiHidden", "w:unhideWhenUsed", "w:qFormat", "w:locked", "w:personal",
    "w:personalCompose", "w:personalReply", "w:rsid", "w:pPr", "w:rPr", "w:tblPr", "w:trPr",
    "w:tcPr", "w:tblStylePr"};

// An order of one name makes ensure_child put a missing element in front of all other children,
// where a run's properties belong.
const Order kRunOrder = {"w:rPr"};

// Some names have another prefix, such as m:mathPr. As they are listed,
// ensure_child_before_extensions treats them as part of the sequence and not as extensions.
const Order kSettingsOrder = {
    "w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
    "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape", "w:printPostScriptOverText",
    "w:printFractionalCharacterWidth", "w:printFormsData", "w:embedTrueTypeFonts", "w:embedSystemFonts",
    "w:saveSubsetFonts", "w:saveFormsData", "w:mirrorMargins", "w:alignBordersAndEdges",
    "w:bordersDoNotSurroundHeader", "w:bordersDoNotSurroundFooter", "w:gutterAtTop", "w:hideSpellingErrors",
    "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState", "w:formsDesign", "w:attachedTemplate",
    "w:linkStyles", "w:stylePaneFormatFilter", "w:stylePaneSortMethod", "w:documentType", "w:mailMerge",
    "w:revisionView", "w:trackRevisions", "w:doNotTrackMoves", "w:doNotTrackFormatting",
    "w:documentProtection", "w:autoFormatOverride", "w:styleLockTheme", "w:styleLockQFSet",
    "w:defaultTabStop", "w:autoHyphenation", "w:consecutiveHyphenLimit", "w:hyphenationZone",
    "w:doNotHyphenateCaps", "w:showEnvelope", "w:summaryLength", "w:clickAndTypeStyle",
    "w:defaultTableStyle", "w:evenAndOddHeaders", "w:bookFoldRevPrinting", "w:bookFoldPrinting",
    "w:bookFoldPrintingSheets", "w:drawingGridHorizontalSpacing", "w:drawingGridVerticalSpacing",
    "w:displayHorizontalDrawingGridEvery", "w:displayVerticalDrawingGridEvery",
    "w:doNotUseMarginsForDrawingGridOrigin", "w:drawingGridHorizontalOrigin", "w:drawingGridVerticalOrigin",
    "w:doNotShadeFormData", "w:noPunctuationKerning", "w:characterSpacingControl", "w:printTwoOnOne",
    "w:strictFirstAndLastChars", "w:noLineBreaksAfter", "w:noLineBreaksBefore", "w:savePreviewPicture",
    "w:doNotValidateAgainstSchema", "w:saveInvalidXml", "w:ignoreMixedContent", "w:alwaysShowPlaceholderText",
    "w:doNotDemarcateInvalidXml", "w:saveXmlDataOnly", "w:useXSLTWhenSaving", "w:saveThroughXslt",
    "w:showXMLTags", "w:alwaysMergeEmptyNamespace", "w:updateFields", "w:hdrShapeDefaults", "w:footnotePr",
    "w:endnotePr", "w:compat", "w:docVars", "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang",
    "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats", "w:doNotAutoCompressPictures", "w:forceUpgrade",
    "w:captions", "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary", "w:shapeDefaults",
    "w:doNotEmbedSmartTags", "w:decimalSymbol", "w:listSeparator"};

const Order kCompatOrder = {
    "w:useSingleBorderforContiguousCells", "w:wpJustification", "w:noTabHangInd", "w:noLeading",
    "w:spaceForUL", "w:noColumnBalance", "w:balanceSingleByteDoubleByteWidth", "w:noExtraLineSpacing",
    "w:doNotLeaveBackslashAlone", "w:ulTrailSpace", "w:doNotExpandShiftReturn", "w:spacingInWholePoints",
    "w:lineWrapLikeWord6", "w:printBodyTextBeforeHeader", "w:printColBlack", "w:wpSpaceWidth",
    "w:showBreaksInFrames", "w:subFontBySize", "w:suppressBottomSpacing", "w:suppressTopSpacing",
    "w:suppressSpacingAtTopOfPage", "w:suppressTopSpacingWP", "w:suppressSpBfAfterPgBrk",
    "w:swapBordersFacingPages", "w:convMailMergeEsc", "w:truncateFontHeightsLikeWP6", "w:mwSmallCaps",
    "w:usePrinterMetrics", "w:doNotSuppressParagraphBorders", "w:wrapTrailSpaces", "w:footnoteLayoutLikeWW8",
    "w:shapeLayoutLikeWW8", "w:alignTablesRowByRow", "w:forgetLastTabAlignment", "w:adjustLineHeightInTable",
    "w:autoSpaceLikeWord95", "w:noSpaceRaiseLower", "w:doNotUseHTMLParagraphAutoSpacing",
    "w:layoutRawTableWidth", "w:layoutTableRowsApart", "w:useWord97LineBreakRules", "w:doNotBreakWrappedTables",
    "w:doNotSnapToGridInCell", "w:selectFldWithFirstOrLastChar", "w:applyBreakingRules",
    "w:doNotWrapTextWithPunct", "w:doNotUseEastAsianBreakRules", "w:useWord2002TableStyleRules",
    "w:growAutofit", "w:useFELayout", "w:useNormalStyleForList", "w:doNotUseIndentAsNumberingTabStop",
    "w:useAltKinsokuLineBreakRules", "w:allowSpaceOfSameStyleInTable", "w:doNotSuppressIndentation",
    "w:doNotAutofitConstrainedTables", "w:autofitToFirstFixedWidthCell", "w:underlineTabInNumList",
    "w:displayHangulFixedWidth", "w:splitPgBreakAndParaMark", "w:doNotVertAlignCellWithSp",
    "w:doNotBreakConstrainedForcedTable", "w:doNotVertAlignInTxbx", "w:useAnsiKerningPairs", "w:cachedColBand",
    "w:compatSetting"};

namespace {

// The key of a name in an order's table: its length and three of its bytes (the first after a
// "w:", the middle and the last), which tell apart nearly all names of one order; the rest is
// told apart by comparing the names themselves.
std::uint32_t name_key(const char* name, std::size_t& length) {
    std::size_t n = 0;  // the names are short: a plain loop beats a call of strlen
    while (name[n]) ++n;
    length = n;
    // An empty name has no bytes to take, and n - 1 below would wrap around.
    if (n == 0) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(name);
    // For "w:left" the length is 6 and the bytes are 't' (last), 'e' (middle) and 'l' (first after
    // the prefix). In "w:top" the middle byte is also the first after the prefix, 't'. A name of
    // one or two characters has no byte at index 2 and uses its first. The odd multipliers spread
    // each part over the 32 bits.
    return static_cast<std::uint32_t>(n) * 0x9E3779B1u ^ b[n - 1] * 0x85EBCA77u ^ b[n / 2] * 0xC2B2AE3Du ^
           b[n > 2 ? 2 : 0] * 0x27D4EB2Fu;
}

// Both names must be known to have `n` bytes: no end of string is looked for, and index() compares
// the lengths first.
bool same_bytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

Order::Order(std::initializer_list<const char*> names) : names_(names) {
    // The capacity is a power of two, so that a mask replaces the division, and at least twice the
    // number of names, so that free slots remain to end each search. Six names give 16 slots and
    // the mask 15.
    std::size_t capacity = 4;
    while (capacity < 2 * names_.size()) capacity *= 2;
    slots_.resize(capacity);
    mask_ = static_cast<std::uint32_t>(capacity - 1);
    lengths_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        std::size_t length = 0;
        const std::uint32_t h = name_key(names_[i], length);
        // Stored before the test for a repeated name, so that lengths_ has one entry for each
        // name, also for a skipped one, and shares its positions with names_.
        lengths_.push_back(static_cast<std::uint32_t>(length));
        if (index(names_[i]) >= 0) continue;  // a name standing twice keeps its first place
        // The mask keeps the low bits alone, so the high half of the key is folded into them.
        // index() must start at the same slot and step the same way, or it would miss names stored
        // here.
        std::uint32_t s = (h ^ h >> 16) & mask_;
        while (slots_[s].index >= 0) s = (s + 1) & mask_;
        slots_[s] = Slot{h, static_cast<int>(i)};
    }
}

int Order::index(const char* name) const {
    std::size_t length = 0;
    const std::uint32_t key = name_key(name, length);
    // Starts at the slot the constructor would have chosen and goes on over occupied slots. A free
    // one proves that the name is not in the order; as at least half of the slots are free, the
    // loop comes to an end.
    for (std::uint32_t s = (key ^ key >> 16) & mask_;; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.index < 0) return -1;
        const auto i = static_cast<std::size_t>(slot.index);
        // The stored key and length rule out nearly every other name before the bytes are
        // compared.
        if (slot.key == key && lengths_[i] == length && same_bytes(names_[i], name, length)) return slot.index;
    }
}

// One walk over the children both looks for the element and finds its place: the first child that
// stands later in the order. In a w:tcPr holding w:tcW (1) and w:shd (6), a new w:tcBorders (5)
// goes in front of the w:shd.
pugi::xml_node ensure_child(pugi::xml_node parent, const char* name, const Order& order) {
    pugi::xml_node c = parent.first_child();
    // Without children there is nothing to find and no order to keep.
    if (!c) return parent.append_child(name);
    const int want = order.index(name);
    pugi::xml_node before;
    for (; c; c = c.next_sibling()) {
        // Text and comments between the elements have no name to compare.
        if (c.type() != pugi::node_element) continue;
        const char* n = c.name();
        // The place is found, but the walk goes on: in a tree whose children are out of order the
        // element may still follow, and stopping here would make a second one. By now names are
        // compared directly, with no lookup in the order. A wanted name that is not listed has no
        // index to be found by and is compared directly too.
        if (before || want < 0) {
            if (std::strcmp(n, name) == 0) return c;
            if (before) continue;
        }
        const int idx = order.index(n);
        // The names of an order are distinct: the same place is the same name.
        if (idx == want && want >= 0) return c;
        // The first later child is kept, as the walk does not reach this line again once it is
        // set.
        if (idx > want) before = c;
    }
    // A property element with a single slot in the order (rPr of a run, pPr of a
    // paragraph, tcPr, tblPr) always comes first.
    if (order.size() == 1) return parent.prepend_child(name);
    // No child stands later, so the end is the right place.
    return before ? parent.insert_child_before(name, before) : parent.append_child(name);
}

pugi::xml_node insert_parsed(pugi::xml_node parent, const char* name, const Order& order, const std::string& xml,
                             pugi::xml_node like) {
    // Finds the same place as ensure_child but does not look for an element of that name: the
    // caller must know that there is none, as set_box_border and set_margins test before they
    // insert.
    pugi::xml_node before;
    if (pugi::xml_node c = parent.first_child()) {
        const int want = order.index(name);
        for (; c && !before; c = c.next_sibling())
            if (c.type() == pugi::node_element && order.index(c.name()) > want) before = c;
    }
    // A given `like` is an element already in the tree with the wanted content. Copying it spares
    // the parsing, and `xml` is not used then.
    if (like) return before ? parent.insert_copy_before(like, before) : parent.append_copy(like);
    // Parsed text can be added at the end of the parent only, so the element is made there and
    // moved to its place afterwards.
    if (!parent.append_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        throw DocxError(QStringLiteral("cannot write the element %1").arg(QString::fromUtf8(name)));
    pugi::xml_node added = parent.last_child();
    if (before) parent.insert_move_before(added, before);
    return added;
}

// Says whether the text can stand in hand-written XML without escaping. The test is narrower than
// XML needs: "single" and "FF0000" pass, "#FF0000" does not and merely takes the way through
// set_attr. An empty text passes.
bool is_plain_token(const QString& s) {
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))) return false;
    }
    return true;
}

pugi::xml_node ensure_child_before_extensions(pugi::xml_node parent, const char* name, const Order& order) {
    // Unlike ensure_child this stops at the first child that stands later or is an extension, so
    // it relies on the children being in order; children_in_order can tell that.
    const int want = order.index(name);
    const char* colon = std::strchr(name, ':');
    // The length of the prefix with its colon, 2 for "w:compat". A name without a colon gives 0,
    // and comparing no bytes finds every name equal, so no child counts as an extension then.
    const std::size_t prefix = colon ? static_cast<std::size_t>(colon - name) + 1 : 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), name) == 0) return c;
        const int idx = order.index(c.name());
        // An unlisted child with another prefix is an extension and has to stay behind the new
        // element: for a "w:" name, "w14:docId" is one. An unlisted child with the same prefix is
        // passed over.
        const bool extension = idx < 0 && std::strncmp(c.name(), name, prefix) != 0;
        if (idx > want || extension) return parent.insert_child_before(name, c);
    }
    return parent.append_child(name);
}

bool children_in_order(pugi::xml_node parent, const Order& order) {
    // Unlisted children are ignored, and a repeated element is in order, since its index equals
    // the last one. A parent without children is in order too.
    int last = -1;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const int idx = order.index(c.name());
        if (idx < 0) continue;
        if (idx < last) return false;
        last = idx;
    }
    return true;
}

QString from_utf8(const char* s) { return QString::fromUtf8(s); }
std::string to_utf8(const QString& s) { return to_utf8(QStringView(s)); }
std::string to_utf8(QStringView s) {
    // Most of a document's strings (attribute values, English text) are ASCII: their bytes are
    // their UTF-16 units, copied without going through a QByteArray.
    const qsizetype n = s.size();
    const char16_t* u = s.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        // A single unit outside ASCII sends the whole text through Qt's encoder.
        if (u[i] >= 0x80) {
            const QByteArray bytes = s.toUtf8();
            return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    // Each unit is below 0x80 here, so the cast to one byte loses nothing.
    for (qsizetype i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(u[i]);
    return out;
}

void set_attr(pugi::xml_node node, const char* name, const char* value) {
    // An attribute that exists keeps its position among the others and takes the new value; a
    // missing one is added last.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(value);
}

void set_attr(pugi::xml_node node, const char* name, const QString& value) { set_attr(node, name, to_utf8(value).c_str()); }

void set_attr(pugi::xml_node node, const char* name, std::int64_t value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    // std::int64_t is a different built-in type from platform to platform; the cast settles which
    // overload is called.
    a.set_value(static_cast<long long>(value));
}

// A missing attribute reads as an empty string, the same as an empty one. A caller that must tell
// them apart has to look at the attribute itself.
QString attr(pugi::xml_node node, const char* name) { return from_utf8(node.attribute(name).value()); }

std::optional<std::int64_t> attr_int(pugi::xml_node node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    bool ok = false;
    // Word writes whole numbers; some writers add a fraction ("283.5").
    const double v = QString::fromUtf8(a.value()).toDouble(&ok);
    // Text that is no number, such as "auto" or an empty value, counts like a missing attribute.
    if (!ok) return std::nullopt;
    // Halves round away from zero: "283.5" gives 284 and "-283.5" gives -284.
    return static_cast<std::int64_t>(std::llround(v));
}

std::optional<bool> on_off(pugi::xml_node parent, const char* name) {
    pugi::xml_node n = parent.child(name);
    // Three answers: nothing when the element is missing and the setting is left open, true for
    // the bare element, otherwise what its value says.
    if (!n) return std::nullopt;
    pugi::xml_attribute v = n.attribute("w:val");
    if (!v) return true;
    const QString s = QString::fromUtf8(v.value()).toLower();
    // Every value other than these three counts as on.
    return !(s == "0" || s == "false" || s == "off");
}

void set_on_off(pugi::xml_node parent, const char* name, bool on, const Order& order) {
    pugi::xml_node n = ensure_child(parent, name, order);
    // On is written as the bare element. Off is written as "0" and not by removing the element,
    // because a missing element says nothing and would let an inherited setting through.
    n.remove_attribute("w:val");
    if (!on) n.append_attribute("w:val") = "0";
}

namespace {

// A unit that xml_safe_text drops, at `i` of a text of `n` units: a control character other
// than tab and line ends, U+FFFE, U+FFFF, or a surrogate that is not one of a pair (a low
// surrogate seen on its own is one: the pair's high half takes it with it).
bool dropped_unit(const char16_t* u, qsizetype n, qsizetype i) {
    const char16_t c = u[i];
    if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
    // The units from 0x20 up to the surrogates are all kept, which settles nearly every text here.
    if (c < 0xD800) return false;
    if (QChar::isHighSurrogate(c)) return !(i + 1 < n && QChar::isLowSurrogate(u[i + 1]));
    // After the high surrogates, a low one is dropped as well as the two noncharacters; the rest
    // above the surrogates is kept.
    return QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

void append_run_text(pugi::xml_node run, const QString& text) { append_run_text(run, QStringView(text)); }

void append_run_text(pugi::xml_node run, QStringView text) {
    // One pass over the text does what xml_safe_text and a split at tabs and line ends would:
    // the units XML does not allow are left out, and each piece between tabs and line ends is
    // encoded as UTF-8 (three bytes a unit at most) into one buffer, which the tree copies. The
    // buffer of the usual texts stays with the thread, so such a run costs no allocation of its
    // own; a longer text takes one for the call, which the thread does not keep.
    const char16_t* u = text.utf16();
    const qsizetype n = text.size();
    // At three bytes a unit this serves texts of up to 16384 units.
    constexpr std::size_t kKept = 48 * 1024;
    thread_local std::string kept;
    std::string own;
    // Three bytes a unit is enough for every text: a surrogate pair takes four bytes but is two
    // units. The loops below write without checking for room and depend on this.
    const auto need = static_cast<std::size_t>(3 * n);
    std::string& buffer = need <= kKept ? kept : own;
    // The thread's buffer grows and is not cut back, so a shorter text finds the room there
    // already.
    if (buffer.size() < need) buffer.resize(need);
    char* const bytes = buffer.data();
    qsizetype i = 0;
    // Each turn writes one piece, up to a tab, a line end or the end of the text, and then the
    // element for what ended it.
    for (;;) {
        char* out = bytes;
        // Zero can stand for "none yet", because U+0000 is a control character and never kept.
        char16_t first = 0;  // the piece's first and last units kept
        char16_t last = 0;
        while (i < n) {
            const char16_t c = u[i];
            if (c >= 0x20 && c < 0x80) {
                if (!first) first = c;
                qsizetype j = i;
                // The packing below takes the lowest byte of the word as the first character,
                // which holds on little-endian machines only. Elsewhere the units go one by one.
                if constexpr (std::endian::native == std::endian::little) {
                    // A run of plain ASCII (English text) goes four units at a time.
                    for (std::uint64_t x; n - j >= 4; j += 4, out += 4) {
                        // Copied and not read through a pointer, since the position may not be
                        // aligned for eight bytes.
                        std::memcpy(&x, u + j, sizeof x);
                        // The first test finds a unit above 0x7F. The second adds 0x60 to each
                        // unit, which sets bit 7 from 0x20 upwards: 0x20 becomes 0x80, while 0x1F
                        // becomes 0x7F. As the first test has passed, the sum is 0xDF at most and
                        // does not run over into the next unit.
                        if ((x & 0xFF80FF80FF80FF80u) != 0 ||
                            ((x + 0x0060006000600060u) & 0x0080008000800080u) != 0x0080008000800080u)
                            break;  // one is no plain ASCII: below 0x20 or above 0x7F
                        // Takes the low byte of each unit and closes the gaps: the units of
                        // "abcd", read as 0x0064006300620061, become 0x64636261, which is stored
                        // as the bytes a, b, c, d.
                        const auto four = static_cast<std::uint32_t>((x & 0xFFu) | ((x >> 8) & 0xFF00u) |
                                                                     ((x >> 16) & 0xFF0000u) | ((x >> 24) & 0xFF000000u));
                        std::memcpy(out, &four, sizeof four);
                    }
                }
                // No group of four went through, because fewer units are left or one of the four
                // is not plain ASCII. The unit at hand is, so it is written alone and the loop
                // moves on.
                if (j == i) {
                    *out++ = static_cast<char>(c);
                    j = i + 1;
                }
                // Also right after several groups: the unit before `j` is the last one written.
                last = u[j - 1];
                i = j;
                continue;
            }
            if (c < 0x20) {
                // These three end the piece and are handled behind the loop, with `i` still on
                // them. Other control characters are skipped without ending it.
                if (c == u'\t' || c == u'\n' || c == u'\r') break;
                ++i;
                continue;
            }
            // ASCII was dealt with above, so two bytes are the least: U+00E9 becomes C3 A9. The
            // next branch writes three, U+20AC becoming E2 82 AC.
            if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | (c >> 6));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0xD800 || (c > 0xDFFF && c < 0xFFFE)) {
                *out++ = static_cast<char>(0xE0 | (c >> 12));
                *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
                // The two halves are one character of four bytes: D83D DE00 is U+1F600 and becomes
                // F0 9F 98 80. Both units are consumed here, so the shared step at the end of the
                // loop is bypassed.
                const char32_t cp = QChar::surrogateToUcs4(c, u[i + 1]);
                *out++ = static_cast<char>(0xF0 | (cp >> 18));
                *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (cp & 0x3F));
                if (!first) first = c;
                last = u[i + 1];
                i += 2;
                continue;
            } else {
                ++i;
                continue;  // a lone surrogate, U+FFFE or U+FFFF
            }
            if (!first) first = c;
            last = c;
            ++i;
        }
        // A piece with nothing kept makes no w:t: "a\t\tb" gives a text, two tabs and a text, and
        // an empty string adds nothing to the run.
        if (out != bytes) {
            pugi::xml_node t = run.append_child("w:t");
            // Without this attribute white space at either end of the text may be lost on reading.
            // Besides the blank, QChar::isSpace counts others such as the no-break space U+00A0.
            if (QChar(first).isSpace() || QChar(last).isSpace()) t.append_attribute("xml:space") = "preserve";
            // The length is passed because the buffer has no terminator here and may hold the rest
            // of an earlier, longer piece.
            t.append_child(pugi::node_pcdata).set_value(bytes, static_cast<std::size_t>(out - bytes));
        }
        // The end of the text closes the last piece; otherwise `i` stands on a tab or a line end.
        if (i >= n) return;
        if (u[i] == u'\t') {
            run.append_child("w:tab");
        } else {
            run.append_child("w:br");
            if (u[i] == u'\r') {
                // "\r\n" is one line end, also with dropped units between the two.
                qsizetype j = i + 1;
                while (j < n && dropped_unit(u, n, j)) ++j;
                // Moves on to the "\n", which the step below then passes: "a\r\nb" gives one w:br.
                // A "\r" on its own has already been written as a line end.
                if (j < n && u[j] == u'\n') i = j;
            }
        }
        ++i;
    }
}

QString run_text(pugi::xml_node run) {
    // Reads back what append_run_text writes, except that each kind of line end comes back as
    // "\n". Every w:br counts as one, a page break too; other children, such as the run's
    // properties, add nothing.
    QString out;
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
        const char* n = c.name();
        if (std::strcmp(n, "w:t") == 0) {
            out += QString::fromUtf8(c.text().get());
        } else if (std::strcmp(n, "w:tab") == 0) {
            out += u'\t';
        } else if (std::strcmp(n, "w:br") == 0 || std::strcmp(n, "w:cr") == 0) {
            out += u'\n';
        }
    }
    return out;
}

namespace {

bool is_text_container(const char* n) {
    // Elements that wrap runs whose text belongs to the paragraph. w:del and w:moveFrom are not
    // among them, so deleted text is left out and moved text counts once, where it went.
    static const char* const names[] = {"w:hyperlink", "w:ins", "w:smartTag", "w:sdt", "w:sdtContent",
                                        "w:fldSimple", "w:customXml", "w:moveTo", "w:dir", "w:bdo"};
    for (const char* x : names)
        if (std::strcmp(x, n) == 0) return true;
    return false;
}

}  // namespace

void check_nesting(const pugi::xml_document& doc, const QString& name) {
    // Walks such as collect_text call themselves once for each level of wrapping, so a limit on
    // the depth of the tree limits their use of the stack too.
    if (nests_deeper_than(doc, MAX_XML_DEPTH))
        throw DocxNestingError(QStringLiteral("%1 nests elements deeper than %2 levels").arg(name).arg(MAX_XML_DEPTH));
}

void collect_text(pugi::xml_node node, QString& out) {
    // The text is added to `out`, which is not cleared first. Children that are neither runs nor
    // text containers are passed over with all they hold.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), "w:r") == 0) {
            out += run_text(c);
        } else if (is_text_container(c.name())) {
            collect_text(c, out);
        }
    }
}

bool contains_page_break(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), "w:r") == 0) {
            // A w:br without a type is a plain line break, and one of another type, such as a
            // column break, does not count either.
            for (pugi::xml_node b = c.child("w:br"); b; b = b.next_sibling("w:br"))
                if (std::strcmp(b.attribute("w:type").value(), "page") == 0) return true;
        } else if (is_text_container(c.name())) {
            // The first break found ends the search at every level.
            if (contains_page_break(c)) return true;
        }
    }
    return false;
}

void set_spacing_line(pugi::xml_node pPr, double multiple) {
    pugi::xml_node s = ensure_child(pPr, "w:spacing", kPPrOrder);
    // With the rule "auto" the number counts 240ths of a line: a multiple of 1.5 is written as 360
    // and 1.15 as 276.
    set_attr(s, "w:line", static_cast<std::int64_t>(std::llround(multiple * 240.0)));
    set_attr(s, "w:lineRule", "auto");
}

void set_spacing_before(pugi::xml_node pPr, Length v) {
    pugi::xml_node s = ensure_child(pPr, "w:spacing", kPPrOrder);
    // Line-based and automatic spacing win over the twips value: drop them.
    s.remove_attribute("w:beforeLines");
    // Must go even when it is off in most documents: left on, it would hide the value written
    // below.
    s.remove_attribute("w:beforeAutospacing");
    set_attr(s, "w:before", v.to_twips());
}

void set_spacing_after(pugi::xml_node pPr, Length v) {
    pugi::xml_node s = ensure_child(pPr, "w:spacing", kPPrOrder);
    // The same rule as for the space before: the line-based and the automatic value would win over
    // w:after.
    s.remove_attribute("w:afterLines");
    s.remove_attribute("w:afterAutospacing");
    set_attr(s, "w:after", v.to_twips());
}

std::optional<double> spacing_line(pugi::xml_node pPr) {
    pugi::xml_node s = pPr.child("w:spacing");
    auto line = attr_int(s, "w:line");
    if (!line) return std::nullopt;
    const QString rule = attr(s, "w:lineRule");
    // A missing rule means "auto". Under the other rules the number is a height and not a share of
    // a line, so there is no multiple to return.
    if (!rule.isEmpty() && rule != "auto") return std::nullopt;
    // The reverse of set_spacing_line: 360 gives 1.5.
    return static_cast<double>(*line) / 240.0;
}

std::optional<Length> spacing_twips(pugi::xml_node pPr, const char* which) {
    // `which` is the full attribute name with its prefix, such as "w:before". A missing w:spacing
    // gives nothing, like a missing attribute.
    auto v = attr_int(pPr.child("w:spacing"), which);
    if (!v) return std::nullopt;
    return Length::twips(*v);
}

void set_justification(pugi::xml_node pPr, Alignment a) {
    const char* v = "left";
    switch (a) {
        case Alignment::Left: v = "left"; break;
        case Alignment::Center: v = "center"; break;
        case Alignment::Right: v = "right"; break;
        // The format's word for justified text is "both".
        case Alignment::Justify: v = "both"; break;
    }
    pugi::xml_node jc = ensure_child(pPr, "w:jc", kPPrOrder);
    jc.remove_attribute("w:val");
    jc.append_attribute("w:val") = v;
}

std::optional<Alignment> justification(pugi::xml_node pPr) {
    pugi::xml_node jc = pPr.child("w:jc");
    if (!jc) return std::nullopt;
    const QString v = attr(jc, "w:val");
    // "start" and "end" are read as left and right, and "distribute" below as justified. Writing
    // the result back with set_justification therefore changes the word in the file.
    if (v == "left" || v == "start") return Alignment::Left;
    if (v == "center") return Alignment::Center;
    if (v == "right" || v == "end") return Alignment::Right;
    if (v == "both" || v == "distribute") return Alignment::Justify;
    // An unknown value reads like a missing one.
    return std::nullopt;
}

void set_fonts(pugi::xml_node rPr, const QString& family) {
    pugi::xml_node f = ensure_child(rPr, "w:rFonts", kRPrOrder);
    // Theme fonts win over named ones, so a chosen family would silently do nothing.
    for (const char* a : {"w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme", "w:cstheme"}) f.remove_attribute(a);
    // A name may come from outside and hold units XML does not allow; those are left out before it
    // is written.
    const QString safe = xml_safe_text(family);
    // The same family serves three groups of characters. The font for complex scripts, w:cs, keeps
    // its value, although its theme font was removed above.
    set_attr(f, "w:ascii", safe);
    set_attr(f, "w:hAnsi", safe);
    set_attr(f, "w:eastAsia", safe);
}

void set_color(pugi::xml_node rPr, Rgb color) {
    pugi::xml_node c = ensure_child(rPr, "w:color", kRPrOrder);
    // A theme colour wins over w:val, as theme fonts do over named ones, and the tint and shade
    // belong to it.
    for (const char* a : {"w:themeColor", "w:themeTint", "w:themeShade"}) c.remove_attribute(a);
    set_attr(c, "w:val", color.hex());
}

void set_size(pugi::xml_node rPr, double pt) {
    pugi::xml_node s = ensure_child(rPr, "w:sz", kRPrOrder);
    // The size is stored in half points: 10.5 pt is written as 21. Anything finer is rounded, so
    // 10.25 pt also becomes 21.
    set_attr(s, "w:val", static_cast<std::int64_t>(std::llround(pt * 2.0)));
}

std::optional<Rgb> parse_hex(const QString& hex) {
    // Exactly six characters are read, so "auto" gives nothing and so does a colour with a leading
    // "#" before its six digits.
    if (hex.size() != 6) return std::nullopt;
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // Two digits each for red, green and blue: "1A2B3C" gives 26, 43 and 60.
    return Rgb{int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

void set_border_element(pugi::xml_node border, const Border& b) {
    // Style and colour are free text and are rid of units XML does not allow; the two numbers need
    // no such step.
    set_attr(border, "w:val", xml_safe_text(b.style));
    set_attr(border, "w:sz", static_cast<std::int64_t>(b.size));
    set_attr(border, "w:space", static_cast<std::int64_t>(b.space));
    set_attr(border, "w:color", xml_safe_text(b.color));
}

Border read_border(pugi::xml_node border) {
    Border b;
    b.style = attr(border, "w:val");
    // A missing or unreadable number counts as 0, and a missing style or colour as an empty
    // string, so every border element can be read.
    b.size = static_cast<int>(attr_int(border, "w:sz").value_or(0));
    b.space = static_cast<int>(attr_int(border, "w:space").value_or(0));
    b.color = attr(border, "w:color");
    return b;
}

// ---- pictures

namespace {

std::uint32_t crc32(const unsigned char* data, std::size_t n) {
    // Built on the first call and shared afterwards; the language makes the initialisation of a
    // local static happen once, also with several threads.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Works out the effect of one byte bit by bit, lowest bit first, so that the loop
            // below can take whole bytes.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The start value of all ones and the inversion at the end are part of the checksum as PNG
    // defines it; leaving out either would make every chunk fail.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t be32(const unsigned char* p) {
    // The bytes are widened before the shift, because a plain byte would be shifted as a signed
    // int and could overflow at 24 bits. Four bytes must be readable at `p`.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A PNG whose chunks are all present and intact up to IEND, with image data.
std::optional<ImageInfo> sniff_png(const unsigned char* d, std::size_t n) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The least is the signature of 8 bytes and the header chunk of 25: length 4, type 4, data 13
    // and checksum 4. The size is tested first, so the comparison does not read past a short
    // input.
    if (n < 8 + 25 || std::memcmp(d, sig, 8) != 0) return std::nullopt;
    std::size_t pos = 8;
    bool first = true, have_idat = false;
    ImageInfo info{QStringLiteral("png"), QStringLiteral("image/png"), 0, 0};
    // Twelve bytes are a chunk without data: its length, type and checksum.
    while (pos + 12 <= n) {
        const std::uint32_t len = be32(d + pos);
        // Compared by subtraction, which the loop's condition keeps from going below zero; adding
        // a large length to the position could overflow on a 32-bit size.
        if (len > n - pos - 12) return std::nullopt;
        const unsigned char* type = d + pos + 4;
        // The checksum covers the type and the data but not the length, and stands right behind
        // the data.
        if (crc32(type, len + 4) != be32(type + 4 + len)) return std::nullopt;
        if (first) {
            // The header must come first and have its fixed size, which also makes the reads of
            // width and height valid.
            if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) return std::nullopt;
            // A value above the range of int turns negative in the cast and is refused at the end
            // with the zero sizes.
            info.width = int(be32(type + 4));
            info.height = int(be32(type + 8));
            first = false;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) have_idat = true;
        if (std::memcmp(type, "IEND", 4) == 0) {
            if (!have_idat || info.width <= 0 || info.height <= 0) return std::nullopt;
            // Complete at this point; bytes behind the end chunk are not looked at.
            return info;
        }
        // From the header chunk at 8 with its 13 bytes of data the next chunk is at 33.
        pos += 12 + len;
    }
    // The data ran out before an end chunk: the file is cut short.
    return std::nullopt;
}

// A JPEG with a frame header before its scan and an end marker after it.
std::optional<ImageInfo> sniff_jpeg(const unsigned char* d, std::size_t n) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return std::nullopt;
    std::size_t pos = 2;
    ImageInfo info{QStringLiteral("jpeg"), QStringLiteral("image/jpeg"), 0, 0};
    // Each turn stands on a marker and needs its two bytes and the two of the segment's length.
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) return std::nullopt;
        const unsigned char m = d[pos + 1];
        // Any number of 0xFF bytes may fill the space before a marker; one step on, the next of
        // them is taken as its start.
        if (m == 0xFF) { ++pos; continue; }
        // These markers stand alone, with no length behind them, so reading one would take other
        // bytes for it.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { pos += 2; continue; }
        const std::size_t len = (std::size_t(d[pos + 2]) << 8) | d[pos + 3];
        // The length counts its own two bytes but not the marker's, hence the least of 2 and the 2
        // added to reach the end of the segment.
        if (len < 2 || pos + 2 + len > n) return std::nullopt;
        // The frame headers lie in this range, but three of its codes mean something else: C4
        // holds Huffman tables, C8 is reserved and CC sets the arithmetic coding.
        const bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            // Seven bytes hold the length, the sample precision, the height and the width, the
            // last of them at pos + 8. The height comes before the width.
            if (len < 7) return std::nullopt;
            info.height = (int(d[pos + 5]) << 8) | d[pos + 6];
            info.width = (int(d[pos + 7]) << 8) | d[pos + 8];
        }
        if (m == 0xDA) {  // start of scan: the entropy-coded data runs to the end marker
            // Both are still 0 when no frame header came before the scan.
            if (info.width <= 0 || info.height <= 0) return std::nullopt;
            // In coded data a byte 0xFF is followed by a zero, so FF D9 does not come up there by
            // chance and marks the end.
            for (std::size_t i = pos + 2 + len; i + 1 < n; ++i)
                if (d[i] == 0xFF && d[i + 1] == 0xD9) return info;
            return std::nullopt;
        }
        pos += 2 + len;
    }
    // The segments ended without a scan, so there is no picture data.
    return std::nullopt;
}

std::optional<ImageInfo> sniff_gif(const unsigned char* d, std::size_t n) {
    // The signature of 6 bytes, the screen description of 7 and the trailer make 14, the least a
    // file can have.
    if (n < 14 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) return std::nullopt;
    // The sizes are stored with the low byte first, unlike those of the two formats above: the
    // bytes 40 01 mean 320.
    ImageInfo info{QStringLiteral("gif"), QStringLiteral("image/gif"), d[6] | (d[7] << 8), d[8] | (d[9] << 8)};
    if (info.width <= 0 || info.height <= 0) return std::nullopt;
    // The trailer byte closes every complete GIF (a few writers pad after it).
    for (std::size_t i = n; i > 13 && i + 16 > n; --i)
        if (d[i - 1] == 0x3B) return info;
    // No trailer among the last 16 bytes behind the header: the file is taken as cut short.
    return std::nullopt;
}

}  // namespace

std::optional<ImageInfo> sniff_image(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto n = static_cast<std::size_t>(bytes.size());
    // Each test starts with its own signature, so at most one can succeed and their order does not
    // change the result. The format comes from the bytes alone; an empty input fails each test at
    // its size.
    if (auto png = sniff_png(d, n)) return png;
    if (auto jpg = sniff_jpeg(d, n)) return jpg;
    return sniff_gif(d, n);
}

bool is_builtin_style_name(const QString& folded) {
    // The names are in lower case and compared exactly, so the caller must pass a folded name:
    // "Heading 1" would not be found, "heading 1" is.
    static const QSet<QString> names = [] {
        QSet<QString> s{QStringLiteral("normal"), QStringLiteral("title"), QStringLiteral("subtitle"),
                        QStringLiteral("caption"), QStringLiteral("header"), QStringLiteral("footer"),
                        QStringLiteral("quote"), QStringLiteral("intense quote"),
                        QStringLiteral("list paragraph"), QStringLiteral("no spacing"),
                        QStringLiteral("body text"), QStringLiteral("footnote text")};
        // The numbered families have nine levels each, "heading 1" to "heading 9" and "toc 1" to
        // "toc 9".
        for (int i = 1; i <= 9; ++i) {
            s.insert(QStringLiteral("heading %1").arg(i));
            s.insert(QStringLiteral("toc %1").arg(i));
        }
        return s;
    }();
    return names.contains(folded);
}

// ---- shared by the document model's files

pugi::xml_node ensure_first(pugi::xml_node parent, const char* name) {
    // An element that exists is returned where it stands and is not moved to the front.
    if (pugi::xml_node c = parent.child(name)) return c;
    return parent.first_child() ? parent.prepend_child(name) : parent.append_child(name);
}

pugi::xml_node last_element(pugi::xml_node parent) {
    // Text and comments at the end are stepped over; without an element the result is a null node.
    pugi::xml_node c = parent.last_child();
    while (c && c.type() != pugi::node_element) c = c.previous_sibling();
    return c;
}

// A null node matches no name, so the result of a lookup can be passed without a test.
bool named(pugi::xml_node n, const char* name) { return n && std::strcmp(n.name(), name) == 0; }

const char* valid_edge(const QString& edge, const Order& order) {
    static const char* const names[] = {"top", "left", "bottom", "right", "start", "end",
                                        "insideH", "insideV", "tl2br", "tr2bl", "between", "bar"};
    // The edge has to pass twice: as one of the names above and as one the given order holds.
    // "tl2br" is known but not in the table's order, so no place is found and the call throws.
    for (const char* n : names) {
        if (edge != QLatin1String(n)) continue;
        // The returned pointer is the order's own string with its prefix, "w:top" for "top". It
        // stays valid after the call, which a name built here would not.
        for (const char* o : order)
            if (std::strcmp(o + 2, n) == 0) return o;
    }
    throw DocxError(QStringLiteral("unknown border edge \"%1\"").arg(edge));
}

void set_shading_element(pugi::xml_node parent, const char* name, const Order& order, const QString& fill) {
    pugi::xml_node shd = ensure_child(parent, name, order);
    // A theme fill wins over the plain one, so the chosen colour would not show while one of these
    // stays.
    for (const char* a : {"w:themeFill", "w:themeFillTint", "w:themeFillShade", "w:themeColor"}) shd.remove_attribute(a);
    // "clear" means no pattern over the fill, so the cell or text shows the fill colour alone.
    set_attr(shd, "w:val", "clear");
    set_attr(shd, "w:color", "auto");
    set_attr(shd, "w:fill", xml_safe_text(fill));
}

}  // namespace sorvik::platform::docx::detail
