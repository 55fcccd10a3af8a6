// Why cash is paid: each origin has its own base amount, video placement and report label.
#pragma once

enum class CashOrigin {
    Block = 1,    // cash cubes merged on the board
    Bouns = 2,    // a new 10, 15 or 20
    Bouns25 = 3,  // the first and every fifth 25
    Package = 4,
    Bubble = 5,
    Task = 6,
    cases = 7,
};

// The origin's name in the log and the simulator's figures.
constexpr const char* cashOriginName(CashOrigin origin) {
    switch (origin) {
        case CashOrigin::Block:
            return "block";
        case CashOrigin::Bouns:
            return "bonus";
        case CashOrigin::Bouns25:
            return "bonus25";
        case CashOrigin::Package:
            return "package";
        case CashOrigin::Bubble:
            return "bubble";
        case CashOrigin::Task:
            return "task";
        case CashOrigin::cases:
            return "cases";
    }
    return "cash";
}
