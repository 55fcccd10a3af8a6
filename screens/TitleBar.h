// Where the game screen's title bar keeps room for its best and the case keys beside it, in
// the bar's own units: the best's number ends before the keys start, however long it is.
#pragma once

namespace titlebar {

// The best's number, drawn smaller rather than pass its right end.
inline constexpr float kBestLeft = 4;
inline constexpr float kBestRight = 104;
// The case keys' row (rewards/CaseKeyRow) starts here, with its case picture, clear of it.
inline constexpr float kKeysLeft = 113;

}  // namespace titlebar
