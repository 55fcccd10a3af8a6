/*
 * Starts two endless animations each time the icon is enabled and kills them when it is disabled,
 * finding them by the node they move.
 */
#include "rewards/OvoIcon.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"

void OvoIcon::IconMove() {
    auto& tw = engine().tweens();
    if (Light) {
        // A repeated call starts afresh from angle 0 and does not stack a second turn.
        tw.killTarget(Light);
        Light->localRotation = 0;
        tw.rotate(Light, -360, 6)
            .setDelay(0.3)
            .setEase(ch::Ease::Linear)
            .setLoops(-1)
            .setTarget(Light);
    }
    if (Ovoicon) {
        tw.killTarget(Ovoicon);
        Ovoicon->localRotation = 0;
        ch::Sequence rock = tw.sequence();
        // One rock lasts 0.57 s and ends at angle 0, so the next starts without a jump.
        rock.append(tw.rotate(Ovoicon, 10, 0.08));
        rock.append(tw.rotate(Ovoicon, -10, 0.16));
        rock.append(tw.rotate(Ovoicon, 10, 0.15));
        rock.append(tw.rotate(Ovoicon, -10, 0.13));
        rock.append(tw.rotate(Ovoicon, 0, 0.05));
        rock.setDelay(2.3).setLoops(-1).setTarget(Ovoicon);
    }
}

void OvoIcon::onDisable() {
    if (Light) engine().tweens().killTarget(Light);
    if (Ovoicon) engine().tweens().killTarget(Ovoicon);
}
