// What the economy needs of the board, which sits above it and calls it: the board registers
// itself as its engine's EconomyBoard when it is created (see CubeManager).
#pragma once

struct EconomyBoard {
    virtual ~EconomyBoard() = default;
    // 25s made in this game (maxNumberCount).
    virtual int madeHighest() const = 0;
    // The clock skill's offer may open: a cube may be touched, none is held, the countdown
    // is not paused and the board maximum is past 12.
    virtual bool clockOfferFits() const = 0;
    virtual void timePause() = 0;
    // Writes the board snapshot.
    virtual void saveGameData() = 0;
};
