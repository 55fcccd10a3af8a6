// Until the new-player guide has its screens, the window ends it after the sixth guided move
// the way the guide will, so a first game goes on into free play instead of standing still.
#pragma once

class Game;

// Answers true when it ended the guide just now: "new_user" stored true, a new row added and
// the countdown running. Does nothing before the sixth move, while the board moves, or once
// the guide is over.
bool finishGuideWhenDone(Game& game);
