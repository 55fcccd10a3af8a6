/*
 * Sets the text's letterSpacing while enabled and returns it to 0 when disabled; ModifyMesh
 * instead spaces a mesh it is given.
 */
#include "effects/TextSpacing.h"

#include "engine/LetterSpacing.h"
#include "engine/Log.h"
#include "engine/Node.h"

void TextSpacing::onEnable() {
    if (auto* t = node()->text()) t->letterSpacing = _textSpacing;
}

void TextSpacing::onDisable() {
    if (auto* t = node()->text()) t->letterSpacing = 0;
}

bool TextSpacing::ModifyMesh(ch::TextMesh& mesh) {
    // Being inactive or having nothing to space counts as success and leaves the mesh unchanged.
    if (!isActiveAndEnabled() || mesh.stream.empty()) return true;
    const ch::TextPart* t = node()->text();
    if (!t) {
        ch::Log::warn("Missing Text component");
        return false;
    }
    ch::spaceLetters(t->text, t->align, _textSpacing, mesh);
    return true;
}
