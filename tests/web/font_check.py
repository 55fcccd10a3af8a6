#!/usr/bin/python3
"""The page's fonts keep every character the game draws: each character of the game's texts
(scripts/font-subset --text) that a packaged font has is in its cut-down copy too (in the face
for Chinese, every character of the lines it draws whole), and one of the fonts has each of
them (none shows as a box: the Chinese task titles need their face).

    tests/web/font_check.py SUBSET_DIR FONT...
"""
import os
import subprocess
import sys

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def kept_text(*font):
    """The characters scripts/font-subset keeps (in font: a face for Chinese keeps fewer)."""
    return subprocess.run([os.path.join(ROOT, "scripts", "font-subset"), "--text", ROOT, *font],
                          capture_output=True, text=True, check=True).stdout.strip("\n")


def main():
    subset_dir, fonts = sys.argv[1], sys.argv[2:]
    text = kept_text()
    failed = 0
    anywhere = set()
    for font in fonts:
        cut = os.path.join(subset_dir, os.path.basename(font))
        if not os.path.exists(cut):
            continue  # the page does not carry this face
        # A collection's first face, as the text renderer opens it.
        whole = TTFont(font, fontNumber=0).getBestCmap()
        kept = TTFont(cut).getBestCmap()
        anywhere |= set(kept)
        own = kept_text(font)
        # A face for Chinese draws its lines whole: every character of them must be in it.
        lost = [c for c in own if (own != text or ord(c) in whole) and ord(c) not in kept]
        drawn = [c for c in own if ord(c) in kept]
        if lost:
            failed += 1
            print(f"FAIL {os.path.basename(font)} lost {''.join(lost)!r}")
        else:
            print(f"ok   {os.path.basename(font)} keeps all {len(drawn)} characters the game "
                  f"draws with it ({os.path.getsize(cut)} of {os.path.getsize(font)} bytes)")
    boxes = [c for c in text if ord(c) not in anywhere]
    if boxes:
        failed += 1
        print(f"FAIL no font of the page draws {''.join(boxes)!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
