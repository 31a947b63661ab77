/*
 * Declares the resource logger's column numbers, its filter descriptor and filter, and its viewer
 * document. The descriptor hands each criterion, with its field names, to a visitor in one fixed
 * order. The filter creates that descriptor and tests records against it. The document supplies
 * this filter and the columns to the column viewer it derives from.
 */
#pragma once
// The resource logger's model: its filter and descriptor, its viewer document
// (kind 2) with the seven columns, and the cell texts of a resource record.

#include <string>

#include "loggers/InfoRecords.h"
#include "loggers/LoggerViewerDoc.h"

// "RES_SAMPLE" and the others; "RES_INVALID" for 0 and codes above 8.
const char* ResourceTypeName(std::uint32_t resourceType);

// Column numbers 0 to 6 are the cases ResourceCellText handles; any other number gives an empty
// text.
enum EResourceColumn : std::int32_t {
    RESOURCE_COLUMN_TIME = 0,
    RESOURCE_COLUMN_NAME,
    RESOURCE_COLUMN_ID,
    RESOURCE_COLUMN_TYPE,
    RESOURCE_COLUMN_GROUP_NAME,
    RESOURCE_COLUMN_VOLUME,
    RESOURCE_COLUMN_INFO,
};
std::string ResourceCellText(const CResourceInfoContainer& record, std::int32_t column);

// Eight criteria; only the first four are offered and evaluated, the rest are kept and saved.
class CResourceFilterDescriptor final : public TCriteriaDescriptor<CResourceFilterDescriptor> {
public:
    const char* ClassName() const override { return "CResourceFilterDescriptor"; }
    template <class V>
    void VisitCriteria(V&& v) {
        // For each criterion, v receives the names of its used flag, its text and its value; text
        // criteria have no value name and pass null.
        v("m_bResourceNameUsed", "m_csResourceName", nullptr, m_resourceName);
        v("m_bResourceGroupNameUsed", "m_csResourceGroupName", nullptr, m_resourceGroupName);
        v("m_bResourceIdUsed", "m_csResourceId", "m_ulResourceId", m_resourceId);
        v("m_bResourceTypeUsed", "m_csResourceType", "m_ulResourceType", m_resourceType);
        v("m_bResourcePriorityUsed", "m_csResourcePriority", "m_lResourcePriority", m_resourcePriority);
        v("m_bObjectIdUsed", "m_csObjectId", "m_lObjectId", m_objectId);
        v("m_bObjectTypeUsed", "m_csObjectType", "m_lObjectType", m_objectType);
        v("m_bBankIdUsed", "m_csBankId", "m_lBankId", m_bankId);
    }

    CTextCriterion m_resourceName;
    CTextCriterion m_resourceGroupName;
    TNumericCriterion<std::uint32_t> m_resourceId;
    // The type is a list criterion, unlike the numeric id, yet TestResource compares its value
    // with == just the same.
    TListCriterion<std::uint32_t> m_resourceType;
    TNumericCriterion<std::int32_t> m_resourcePriority;
    TNumericCriterion<std::int32_t> m_objectId;
    TNumericCriterion<std::int32_t> m_objectType;
    TNumericCriterion<std::int32_t> m_bankId;
};

class CResourceFilter final : public CFilter {
public:
    bool CanMatch(const CFilterDescriptor& descriptor) override;

protected:
    // Each filter makes a fresh resource descriptor, which Match and CanMatch cast back to with
    // static_cast.
    std::unique_ptr<CFilterDescriptor> CreateDescriptor() override {
        return std::make_unique<CResourceFilterDescriptor>();
    }
    bool Match(const IFilteredRecord& record, const CFilterDescriptor& descriptor, bool* matched) override;
};

class CResourceLoggerViewerDoc final : public CLoggerViewerDoc {
public:
    int ViewerKind() const override { return VIEWER_RESOURCE_LOGGER; }

protected:
    // The document is saved inside an XML section of this name.
    const char* ClassName() const override { return "CResourceLoggerViewerDoc"; }
    std::unique_ptr<CFilter> CreateFilter() override { return std::make_unique<CResourceFilter>(); }
    void DefineColumns() override;
};
