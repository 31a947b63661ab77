// The event logger's model: cell texts, the event filter's criteria, and the
// document's saved forms.

#include <gtest/gtest.h>

#include "loggers/EventLogger.h"
#include "support/SavedForms.h"
#include "support/TestProject.h"

namespace {

// Holds one event record for a test and calls Release on it when the scope ends. The defaults are
// type 1, priority 5, object 3 and object type 1, so a test names only what it checks.
struct Record {
    CEventInfoContainer* p;
    explicit Record(std::uint32_t id, std::uint32_t type = 1, std::int32_t priority = 5, std::int32_t object = 3,
                    std::int32_t objectType = 1)
        : p(new CEventInfoContainer(id, type, priority, object, objectType)) {}
    ~Record() { p->Release(); }
};

// One shared owner project for every document in this file: Initialise and the binary round trips
// take its address as kOwner.
CTestProject g_project;
IProjectDocument* const kOwner = &g_project;

// The id and priority columns print upper-case hex with a 0X prefix, so 0x30012 reads "0X30012"
// and 0x40 reads "0X40". The group column reads 3 for id 0x30012, and the filter test below also
// treats 0x3xxxx ids as group 3.
TEST(EventLogger, CellTexts) {
    Record r(0x30012, 12, 0x40, 7, 1);
    EXPECT_EQ(EventCellText(*r.p, EVENT_COLUMN_ID), "0X30012");
    EXPECT_EQ(EventCellText(*r.p, EVENT_COLUMN_GROUP_ID), "3");
    // Type 12 has no name and falls back to "EVT_INVALID", while types 1 and 11 have names.
    EXPECT_EQ(EventCellText(*r.p, EVENT_COLUMN_TYPE), "EVT_INVALID");
    EXPECT_EQ(EventCellText(*r.p, EVENT_COLUMN_PRIORITY), "0X40");
    // A record given no extra information shows an empty info cell, not a placeholder.
    EXPECT_EQ(EventCellText(*r.p, EVENT_COLUMN_INFO), "");
    EXPECT_STREQ(EventTypeName(1), "EVT_SON_PLAY");
    EXPECT_STREQ(EventTypeName(11), "EVT_SON_SWITCH");
}

// The descriptors are added to one filter step by step, and the filter is asked again after each
// change.
TEST(EventLogger, TheFilterTestsEveryCriterionInUse) {
    CEventLoggerViewerDoc doc;
    CFilter* filter = doc.AddNewFilter();
    auto* include = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
    include->m_eventGroupId.Set("3");
    include->m_eventType.Choose(1);
    Record a(0x30001, 1), b(0x30002, 2), c(0x40001, 1);
    // Accept returns an int, 1 or 0. Within one descriptor every criterion that is set must match.
    // Record a passes group 3 and type 1, b fails on type 2, and c (id 0x40001) fails on group.
    EXPECT_EQ(filter->Accept(*a.p), 1);
    EXPECT_EQ(filter->Accept(*b.p), 0);
    EXPECT_EQ(filter->Accept(*c.p), 0);
    auto* exclude = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
    // A matching exclude descriptor rejects a, even though the include descriptor still accepts
    // it.
    exclude->SetType(FILTER_EXCLUDE);
    // The id criterion is given as hex text with a lower-case 0x.
    exclude->m_eventId.Set("0x30001");
    EXPECT_EQ(filter->Accept(*a.p), 0);
    a.p->SetName("Rain start");
    auto* byName = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
    byName->m_eventName.Set("ain");
    // With the exclude descriptor disabled, its veto no longer applies. The third descriptor asks
    // only for names that contain "ain", which "Rain start" does.
    exclude->SetType(FILTER_DISABLED);
    EXPECT_EQ(filter->Accept(*a.p), 1) << "containment, case-sensitive";
}

// The document is built up with columns, a named filter with one descriptor and the refresh switch
// off. It is then saved to XML and to binary, and each form is loaded back into a fresh document.
TEST(EventLogger, TheDocumentSavesFiltersColumnsAndItsRefreshSwitch) {
    CEventLoggerViewerDoc doc;
    // Initialise returns 1 on success and sets up the nine event columns with their headers.
    ASSERT_EQ(doc.Initialise(kOwner), 1);
    EXPECT_EQ(doc.Columns().Count(), 9u);
    EXPECT_EQ(doc.Columns().Find(EVENT_COLUMN_GROUP_ID)->m_csHeader, "Event Group Id");
    // Each pair is a column and its width. Order() on a loaded copy lists exactly these two
    // columns in this order.
    doc.Columns().SaveLayout({{EVENT_COLUMN_ID, 90}, {EVENT_COLUMN_TIME, 60}});
    CFilter* filter = doc.AddNewFilter();
    filter->SetName("Stops");
    auto* d = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
    d->SetName("stop events");
    d->m_eventType.Choose(2);
    // A priority given as text is kept as the number -3 and also as its original text. Both forms
    // are checked after loading.
    d->m_eventPriority.Set("-3");
    doc.SetCurrentFilter(filter);
    doc.SetRefreshList(false);

    CEventLoggerViewerDoc fromXml;
    std::string text;
    // Writes the document as XML under this file name, reads it into fromXml and hands back the
    // written text for the tag checks.
    EXPECT_TRUE(DocXmlRoundTrip("events.qvl", doc, fromXml, &text));
    const auto at = [&](const char* what) { return text.find(what); };
    // The checks confirm the nesting order: the event document's element comes first, then the
    // column section, then the filter section, then the descriptor. The refresh switch is written
    // only after the column section closes.
    EXPECT_LT(at("<CEventLoggerViewerDoc>"), at("<CColumnViewerDoc>"));
    EXPECT_LT(at("<CColumnViewerDoc>"), at("<CFilteredViewerDoc>"));
    EXPECT_LT(at("<CFilteredViewerDoc>"), at("<CEventFilterDescriptor>"));
    EXPECT_LT(at("</CColumnViewerDoc>"), at("<m_bRefreshList"));
    CEventLoggerViewerDoc fromBinary;
    // The binary load needs the owner, unlike the XML path here.
    EXPECT_TRUE(DocBinaryRoundTrip(doc, fromBinary, kOwner));
    // Both loaded copies must agree field by field.
    for (const CEventLoggerViewerDoc* loaded : {&fromXml, &fromBinary}) {
        EXPECT_FALSE(loaded->RefreshList());
        EXPECT_EQ(loaded->Columns().Order(), (std::vector<std::int32_t>{EVENT_COLUMN_ID, EVENT_COLUMN_TIME}));
        ASSERT_NE(loaded->GetCurrentFilter(), nullptr);
        EXPECT_EQ(loaded->GetCurrentFilter()->GetName(), "Stops");
        const auto* l = static_cast<const CEventFilterDescriptor*>(loaded->GetCurrentFilter()->GetDescriptor(0));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->GetName(), "stop events");
        EXPECT_EQ(l->m_eventType.bUsed, 1);
        EXPECT_EQ(l->m_eventType.value, 2u);
        EXPECT_EQ(l->m_eventPriority.value, -3);
        EXPECT_EQ(l->m_eventPriority.csText, "-3");
    }
    // BinaryOf runs the lambda against a writer and returns its bytes, so the same saved form can
    // be loaded a second time.
    CLegacyArchiveReader again(BinaryOf([&](CLegacyArchiveWriter& w) { doc.StoreArchive(w); }));
    // A binary load with no owner returns 3 instead of the 1 that a successful load returns.
    EXPECT_EQ(CEventLoggerViewerDoc().LoadArchive(nullptr, again), 3) << "no owner";
}

}  // namespace

#include "loggers/ResourceLogger.h"

namespace {

// The record has id 0x20003, type 5 and volume -6 * 65536. The volume cell shows -6.000000, so the
// stored value is divided by 65536 and printed with six decimals.
TEST(ResourceLogger, CellsFilterAndSavedFormsShareTheEventLoggersShape) {
    auto* r = new CResourceInfoContainer(0x00020003, 5, -6 * 65536);
    EXPECT_EQ(ResourceCellText(*r, RESOURCE_COLUMN_ID), "0X20003");
    EXPECT_EQ(ResourceCellText(*r, RESOURCE_COLUMN_TYPE), "RES_THEME");
    EXPECT_EQ(ResourceCellText(*r, RESOURCE_COLUMN_VOLUME), "-6.000000");
    // Type 9 has no name and reads "RES_INVALID".
    EXPECT_STREQ(ResourceTypeName(9), "RES_INVALID");

    CResourceLoggerViewerDoc doc;
    ASSERT_EQ(doc.Initialise(kOwner), 1);
    // Resource documents have seven columns, one of them volume in decibels.
    EXPECT_EQ(doc.Columns().Count(), 7u);
    EXPECT_EQ(doc.Columns().Find(RESOURCE_COLUMN_VOLUME)->m_csHeader, "Resource Volume [dB]");
    CFilter* filter = doc.AddNewFilter();
    auto* d = static_cast<CResourceFilterDescriptor*>(filter->AddNewDescriptor());
    d->m_resourceType.Choose(5);
    d->m_bankId.Set("12");  // kept and saved, never evaluated
    // Accepted, because the type matches and the bank id is not tested.
    EXPECT_EQ(filter->Accept(*r), 1);
    // The record's id is 0x20003, so an id criterion of 0x20004 rejects it.
    d->m_resourceId.Set("0x20004");
    EXPECT_EQ(filter->Accept(*r), 0);

    CResourceLoggerViewerDoc fromXml;
    std::string text;
    EXPECT_TRUE(DocXmlRoundTrip("resources.qvl", doc, fromXml, &text));
    // The bank id is still written, as a four-byte integer element holding 12.
    EXPECT_NE(text.find("<m_lBankId dt:dt=\"i4\">12</m_lBankId>"), std::string::npos);
    CResourceLoggerViewerDoc loaded;
    EXPECT_TRUE(DocBinaryRoundTrip(doc, loaded, kOwner));
    // The filter was never made current, so it is reached by index on the loaded document.
    const auto* l = static_cast<const CResourceFilterDescriptor*>(loaded.GetFilter(0)->GetDescriptor(0));
    EXPECT_EQ(l->m_bankId.value, 12);
    EXPECT_EQ(l->m_resourceId.value, 0x20004u);
    r->Release();
}

}  // namespace

#include "loggers/AtomicLoadingLogger.h"

namespace {

// The record has object 0x20000013, event 4 and data 0x20000000. These show as "Load" and
// "Resource". Event numbers past 9 fall back to "ATM_INVALID".
TEST(AtomicLoadingLogger, CellsFilterAndSavedForms) {
    auto* r = new CAtomicLoadingInfoContainer(0x20000013, 4, 0x20000000);
    EXPECT_EQ(AtomicLoadingCellText(*r, LOADING_COLUMN_OBJECT_ID), "0X20000013");
    EXPECT_EQ(AtomicLoadingCellText(*r, LOADING_COLUMN_EVENT), "Load");
    EXPECT_EQ(AtomicLoadingCellText(*r, LOADING_COLUMN_DATA), "Resource");
    EXPECT_STREQ(AtomicLoadingEventName(8), "Create");
    EXPECT_STREQ(AtomicLoadingEventName(9), "Load Failed");
    EXPECT_STREQ(AtomicLoadingEventName(10), "ATM_INVALID");
    EXPECT_STREQ(AtomicLoadingDataTypeName(0), "Unknown");
    EXPECT_STREQ(LoadStateName(1), "Unloaded");

    CAtomicLoadingLoggerViewerDoc doc;
    ASSERT_EQ(doc.Initialise(kOwner), 1);
    EXPECT_EQ(doc.Columns().Count(), 5u);
    CFilter* filter = doc.AddNewFilter();
    auto* d = static_cast<CAtomicLoadingFilterDescriptor*>(filter->AddNewDescriptor());
    // Hex text with an upper-case 0X prefix is accepted and returns true.
    EXPECT_TRUE(d->SetObjectIdText("0X20000013"));
    // Sets the data-type criterion to the record's own data value, so it matches.
    d->Choose(LOADING_BY_DATA_TYPE, 0x20000000);
    d->SetLoadCountText("3");  // the viewer's criterion: ignored by the logger's filter
    EXPECT_EQ(filter->Accept(*r), 1);
    // Text that is not a number is refused. The reference count stays unused, which the loaded
    // copies confirm below.
    EXPECT_FALSE(d->SetRefCountText("12AB"));
    // The record's event is 4, so event type 5 rejects it.
    d->Choose(LOADING_BY_EVENT_TYPE, 5);
    EXPECT_EQ(filter->Accept(*r), 0);
    // Drops the event-type criterion before saving, so the saved form holds only the criteria
    // still in use.
    d->Ignore(LOADING_BY_EVENT_TYPE);

    CAtomicLoadingLoggerViewerDoc fromXml;
    std::string text;
    EXPECT_TRUE(DocXmlRoundTrip("loading.qvl", doc, fromXml, &text));
    // The descriptor's values are saved as a nested template record.
    EXPECT_NE(text.find("<CAtomicLoadingInfoContainer>"), std::string::npos);
    // The set of criteria in use is saved as one unsigned four-byte value.
    EXPECT_NE(text.find("<m_ulUsedParams dt:dt=\"ui4\">21</m_ulUsedParams>"), std::string::npos);
    CAtomicLoadingLoggerViewerDoc fromBinary;
    EXPECT_TRUE(DocBinaryRoundTrip(doc, fromBinary, kOwner));
    for (const CAtomicLoadingLoggerViewerDoc* loaded : {&fromXml, &fromBinary}) {
        const auto* l = static_cast<const CAtomicLoadingFilterDescriptor*>(loaded->GetFilter(0)->GetDescriptor(0));
        EXPECT_TRUE(l->Uses(LOADING_BY_OBJECT_ID));
        EXPECT_TRUE(l->Uses(LOADING_BY_LOAD_COUNT));
        EXPECT_FALSE(l->Uses(LOADING_BY_REFERENCE_COUNT));
        // The criterion values live in the descriptor's template record. The load count 3 came
        // from text.
        EXPECT_EQ(l->Template().ObjectId(), 0x20000013u);
        EXPECT_EQ(l->Template().LoadCount(), 3u);
        EXPECT_EQ(l->ObjectIdText(), "0X20000013");
        // The template's creation time survives both saved forms unchanged.
        EXPECT_EQ(l->Template().CreationTime(), d->Template().CreationTime());
    }
    r->Release();
}

}  // namespace

namespace {

// Criteria set as numbers count as used. Their texts come back in decimal, for example 0x20000013
// reads as 536870931.
TEST(AtomicLoadingLogger, NumbersGivenAsNumbersAreUsedAndWrittenInDecimal) {
    CTestProject owner;
    CAtomicLoadingLoggerViewerDoc doc;
    ASSERT_EQ(doc.Initialise(&owner), 1);
    auto* d = static_cast<CAtomicLoadingFilterDescriptor*>(doc.AddNewFilter()->AddNewDescriptor());
    const int before = owner.nModified;
    d->SetObjectId(0x20000013);
    d->SetLoadCount(0xFFFFFFFF);  // unsigned: not -1
    d->SetRefCount(0);
    // Three setter calls mark the owner modified three times, one per call.
    EXPECT_EQ(owner.nModified, before + 3) << "each change marks the project modified";
    EXPECT_EQ(d->ObjectIdText(), "536870931");
    EXPECT_EQ(d->LoadCountText(), "4294967295");
    // Zero is a real value here: the reference-count criterion is in use.
    EXPECT_EQ(d->RefCountText(), "0");
    for (EAtomicLoadingCriterion used : {LOADING_BY_OBJECT_ID, LOADING_BY_LOAD_COUNT, LOADING_BY_REFERENCE_COUNT})
        EXPECT_TRUE(d->Uses(used)) << used;
    EXPECT_EQ(d->Template().ObjectId(), 0x20000013u);
    EXPECT_EQ(d->Template().LoadCount(), 0xFFFFFFFFu);
    EXPECT_EQ(d->Template().ReferenceCount(), 0u);

    // Each text reads back as the same number, as if typed.
    CAtomicLoadingFilterDescriptor typed;
    // Decimal text is accepted as well as 0X hex, and it parses back to the same numbers.
    EXPECT_TRUE(typed.SetObjectIdText(d->ObjectIdText()));
    EXPECT_TRUE(typed.SetLoadCountText(d->LoadCountText()));
    EXPECT_EQ(typed.Template().ObjectId(), d->Template().ObjectId());
    EXPECT_EQ(typed.Template().LoadCount(), d->Template().LoadCount());
}

}  // namespace
