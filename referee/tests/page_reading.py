"""Reading back what the referee's pages draw, in a browser driven by
devtools_pipe: where each stone is, the score board, the clocks, and the
size of a screenshot. Shared by the replay and the live page's tests."""

import argparse
import pathlib
import struct
import sys

# The sheet as the record has it, in metres.
TEE_X, TEE_Y = 2.375, 4.88
HOUSE_RADIUS = 1.83
STONE_RADIUS = 0.145

# Where each stone is drawn, back in the record's metres, and whose it is:
# [x, y, radius, side] per slot, or null when hidden. Measured from the
# screen boxes of the stone, the tee and the house, so it checks what is shown.
READ_STONES = f"""(() => {{
  const tee = document.getElementById('tee').getBoundingClientRect();
  const house = document.getElementById('house').getBoundingClientRect();
  const scale = house.width / (2 * {HOUSE_RADIUS});
  const tx = tee.left + tee.width / 2, ty = tee.top + tee.height / 2;
  return [...Array(16).keys()].map((k) => {{
    const g = document.getElementById('stone-' + k);
    const style = getComputedStyle(g);
    if (style.display === 'none' || Number(style.opacity) === 0) return null;
    const r = g.querySelector('circle').getBoundingClientRect();
    return [{TEE_X} + (r.left + r.width / 2 - tx) / scale, {TEE_Y} - (r.top + r.height / 2 - ty) / scale,
            r.width / 2 / scale, g.classList.contains('side1') ? 1 : 0];
  }});
}})()"""

READ_BOARD = """(() => [0, 1].map((side) => {
  const row = document.querySelector(`#scoreboard tr[data-side="${side}"]`);
  return {ends: [...row.querySelectorAll('td[data-end]')].map((td) => td.textContent),
          hammer: [...row.querySelectorAll('td[data-end]')].map((td) => td.classList.contains('hammer')),
          total: row.querySelector('td.total').textContent};
}))()"""

READ_CLOCKS = """[0, 1].map((side) =>
  document.querySelector(`.clock[data-side="${side}"] .left`).textContent)"""


def seconds_of(text):
    """'2:29.0' or '12.3 s' as seconds."""
    text = text.replace(" s", "")
    if ":" in text:
        minutes, seconds = text.split(":")
        return 60 * int(minutes) + float(seconds)
    return float(text)


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])


def save_screenshot(browser, path, view):
    """The page as shown, a PNG of the view's size, written to `path`."""
    image = browser.screenshot()
    assert png_size(image) == view, f"a screenshot of {png_size(image)}, not {view}"
    pathlib.Path(path).parent.mkdir(parents=True, exist_ok=True)
    pathlib.Path(path).write_bytes(image)


def parse_test_args(*positionals):
    """A page test's arguments (the positionals, then --screenshot FILE) and unittest's argv for the rest."""
    parser = argparse.ArgumentParser()
    for name in positionals:
        parser.add_argument(name)
    parser.add_argument("--screenshot")
    args, rest = parser.parse_known_args()
    return args, [sys.argv[0], *rest]
