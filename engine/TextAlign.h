// Where a line of text sits in its box: centred, or against its left or right edge.
#pragma once

namespace ch {
enum class TextAlign { Center, Left, Right };
}
