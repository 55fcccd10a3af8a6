// The item shop's catalogue (rewards, characters, props, draw weights, tasks) with its strict
// reader. Field names are the JSON keys. Packaged as RobloxShop/RobloxJson/RobloxData.json.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/ConfigRecords.h"

struct RobuxData {
    int32_t ID = 0;  // decimal text begins with "1"
    int32_t RobuxValue = 0;
    int32_t CostType = 0;  // 1 gold, otherwise cash
    int32_t CostValue = 0;
    std::string iconPath;
    int32_t TaskID = -1;  // position in Task; negative: no task
    bool operator==(const RobuxData&) const = default;
};

// A character (ID begins with "2").
struct RobloxItemData {
    int32_t ID = 0;
    std::string Name, Description, Level, Img;
    int32_t CostType = 0;
    int32_t CostValue = 0;            // fragments that complete it
    std::vector<std::string> Weight;  // integer texts, one per ChipWeight_group threshold
    std::string Msg;
    bool operator==(const RobloxItemData&) const = default;
};

// A prop (ID begins with any digit but "1" and "2").
struct RobloxItemTwoData {
    int32_t ID = 0;
    std::string Name, Description, Level, Img, Subcategory;
    int32_t CostType = 0;
    int32_t CostValue = 0;
    std::vector<std::string> Weight;
    std::string Msg;
    bool operator==(const RobloxItemTwoData&) const = default;
};

struct TaskItemData {
    int32_t Type = 0;
    int32_t Value = 0;
    std::string PicURI, Description;
    bool operator==(const TaskItemData&) const = default;
};

struct RobloxShopDataConfig {
    std::vector<RobuxData> Robux_list;
    std::vector<RobloxItemData> Characters_list;
    std::vector<RobloxItemTwoData> Props_list;
    std::vector<int32_t> ChipWeight_group;
    std::vector<std::vector<int32_t>> ChipGetValue_group;
    std::string ChipGetAds_CD;
    std::vector<int32_t> ChipWeight_CA;
    std::vector<int32_t> RookiePackage;
    std::vector<TaskItemData> Task;
    int32_t RookiePackageCount = 0;
    int32_t RookiePackageMulti = 1;
};

// Progress buckets of a fragment amount: one row of ChipGetValue_group per tenth up to 110 %.
inline constexpr size_t kChipValueRows = 11;

// Strict: every key present with its type; ChipWeight_CA two weights not both 0; every
// item's Weight as long as ChipWeight_group and made of whole numbers; 11 rows of amount
// weights; prices, fragment costs and task targets above 0; IDs that begin with their list's
// digit; task positions inside Task. The error names the entry ("Characters_list[3].Weight").
ConfigResult<RobloxShopDataConfig> readRobloxShopData(std::string_view jsonText);
