"use strict";
// What the replay of finished games and the live view of a running one both
// draw: the sheet, the stones on it, the score board and the clocks. Both
// pages hold the sheet's markup (sheet_view.html) and a #scoreboard and
// #clocks of their own; the data they draw is theirs. Positions are in the
// record's metres: the tee at (tee_x, tee_y), stones travelling towards
// smaller y (SVG y is the record's -y).
const SheetView = (function () {
  const STONES = 16;
  const SVG_NS = "http://www.w3.org/2000/svg";
  const RING_FILLS = ["#1e5aa8", "#ffffff", "#c0392b", "#ffffff"];
  const INNER_RING_RADII = [1.22, 0.61, 0.15];  // m, inside the house
  const HOUSE_VIEW_ABOVE_HOG = 1.0;             // m shown beyond the hog line in the house view
  const VIEW_BELOW_BACK = 1.55;                 // m shown behind the back line
  const OVERVIEW_ABOVE_RELEASE = 1.0;           // m shown behind the release point
  const MARGIN = 0.05;                          // m around the sheet

  const $ = (id) => document.getElementById(id);
  const svg = (tag, attrs, parent) => {
    const el = document.createElementNS(SVG_NS, tag);
    for (const [k, v] of Object.entries(attrs || {})) el.setAttribute(k, v);
    if (parent) parent.appendChild(el);
    return el;
  };
  const html = (tag, attrs, text) => {
    const el = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) el.setAttribute(k, v);
    if (text !== undefined) el.textContent = text;
    return el;
  };

  // The ice, rings and lines, both views' boxes and one hidden stone per slot.
  function drawSheet(sheet) {
    const ice = $("ice");
    const width = sheet.width;
    const overviewTop = sheet.release_y + OVERVIEW_ABOVE_RELEASE, houseTop = sheet.hog_y + HOUSE_VIEW_ABOVE_HOG;
    const bottom = sheet.back_y - VIEW_BELOW_BACK;
    svg("rect", { class: "ice", x: 0, y: -overviewTop, width, height: overviewTop - bottom }, ice);
    [sheet.house_radius, ...INNER_RING_RADII].forEach((r, i) => {
      const ring = svg("circle", { class: "ring", cx: sheet.tee_x, cy: -sheet.tee_y, r, fill: RING_FILLS[i] }, ice);
      if (i === 0) ring.id = "house";
    });
    const line = (x1, y1, x2, y2, cls) => svg("line", { class: cls, x1, y1: -y1, x2, y2: -y2 }, ice);
    line(0, sheet.tee_y, width, sheet.tee_y, "sheet-line");
    line(0, sheet.back_y, width, sheet.back_y, "sheet-line");
    line(0, sheet.hog_y, width, sheet.hog_y, "hog-line");
    line(sheet.tee_x, bottom, sheet.tee_x, overviewTop, "sheet-line");
    svg("circle", { id: "tee", cx: sheet.tee_x, cy: -sheet.tee_y, r: 0.03, fill: "#222" }, ice);
    svg("circle", { class: "release", cx: sheet.tee_x, cy: -sheet.release_y, r: sheet.stone_radius }, ice);
    const box = (top) => `${-MARGIN} ${-top} ${width + 2 * MARGIN} ${top - bottom}`;
    $("house-view").setAttribute("viewBox", box(houseTop));
    $("overview").setAttribute("viewBox", box(overviewTop));
    const stones = $("stones");
    for (let k = 0; k < STONES; ++k) {
      const g = svg("g", { class: "stone", id: `stone-${k}`, "data-slot": k }, stones);
      svg("circle", { r: sheet.stone_radius }, g);
      svg("text", {}, g).textContent = String(k + 1);
      g.style.display = "none";
    }
  }

  // Slot `slot` (the end's shot that delivered it) of `side`, at `at`, or hidden.
  function placeStone(slot, side, at, opacity, thrown) {
    const g = $(`stone-${slot}`);
    if (!at || opacity <= 0) {
      g.style.display = "none";
      return;
    }
    g.style.display = "";
    g.style.opacity = opacity >= 1 ? "" : String(opacity);
    g.setAttribute("class", `stone side${side}${thrown ? " thrown" : ""}`);
    g.setAttribute("transform", `translate(${at[0]} ${-at[1]})`);
  }

  const fmtSeconds = (ms) => {
    const s = Math.max(0, ms) / 1000;
    if (s < 60) return `${s.toFixed(1)} s`;
    const m = Math.floor(s / 60);
    return `${m}:${(s - 60 * m).toFixed(1).padStart(4, "0")}`;
  };
  function nameWithSwatch(name, side) {
    const span = html("span");
    span.append(html("span", { class: `swatch side${side}` }), name);
    return span;
  }

  // The board: a row per side, a column per end. `columns` are
  // {label, end, current, hammer (side or -1), points ([side0, side1] once scored, else null)}.
  function drawScoreTable(names, columns) {
    const table = $("scoreboard");
    table.replaceChildren();
    const head = html("tr");
    head.append(html("th", { class: "name" }, "End"));
    for (const c of columns) head.append(html("th", { class: c.current ? "current" : "" }, c.label));
    head.append(html("th", { class: "total" }, "Total"));
    table.append(head);
    for (let side = 0; side < 2; ++side) {
      const row = html("tr", { "data-side": side });
      const name = html("td", { class: "name" });
      name.append(nameWithSwatch(names[side], side));
      row.append(name);
      let total = 0;
      for (const c of columns) {
        const classes = [c.current ? "current" : "", c.hammer === side ? "hammer" : ""].join(" ").trim();
        let text = "";
        if (c.points) {
          total += c.points[side];
          text = String(c.points[side]);
        }
        row.append(html("td", { class: classes, "data-end": c.end }, text));
      }
      row.append(html("td", { class: "total" }, String(total)));
      table.append(row);
    }
    table.append(html("caption", {}, "◤ marks the hammer (last stone of the end)"));
  }

  // Each side's time left; `notes` is a line under each.
  function drawClocks(names, leftMs, toMove, notes) {
    const clocks = $("clocks");
    clocks.replaceChildren();
    for (let side = 0; side < 2; ++side) {
      const box = html("div", { class: `clock${side === toMove ? " to-move" : ""}`, "data-side": side });
      const name = html("div", { class: "name" });
      name.append(nameWithSwatch(names[side], side));
      box.append(name, html("div", { class: "left" }, fmtSeconds(leftMs[side])));
      box.append(html("div", { class: "used" }, notes[side]));
      clocks.append(box);
    }
  }

  return { STONES, $, svg, html, drawSheet, placeStone, fmtSeconds, nameWithSwatch, drawScoreTable, drawClocks };
})();
