// What a case's box holds.
#pragma once

enum class CaseItem {
    gold = 1,
    cash = 2,
    knife = 3,
    hourglass = 4,
};
