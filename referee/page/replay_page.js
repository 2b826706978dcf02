"use strict";
// The replay: one game at a time, one shot at a time. The page shows the
// stones after the current shot; stepping forward animates the next shot
// along its recorded paths (or, in records without paths, moves the stones
// straight to where they came to rest). The sheet, the board and the clocks
// are drawn by sheet_view.js, as on the live page.
(function () {
  const DATA = JSON.parse(document.getElementById("replay-data").textContent);
  const SHEET = DATA.sheet;
  const GAMES = DATA.games;
  const { STONES, $, svg, html, placeStone, fmtSeconds } = SheetView;
  const FADE_MS = 600;                          // a stone leaving play fades out this long
  const PAUSE_BETWEEN_SHOTS_MS = 900;

  // ---- the game data ----
  const endNumbers = (game) => [...new Set(game.shots.map((s) => s.end))];
  function firstSideOf(game, end) {
    const e = game.ends.find((x) => x.end === end);
    if (e) return e.first_side;
    const first = game.shots.find((s) => s.end === end && s.shot === 0);
    return first ? first.side : 0;
  }
  const sideOfSlot = (firstSide, slot) => (slot % 2 === 0 ? firstSide : 1 - firstSide);
  // Stones before shot `index`: after the previous shot of the same end, or an empty sheet.
  function stonesBefore(game, index) {
    const shot = game.shots[index];
    const previous = game.shots[index - 1];
    if (index > 0 && previous.end === shot.end) return previous.after;
    return new Array(STONES).fill(null);
  }
  // A stone's path in metres: points at samples from, from + 1, ...
  function decodePath(p) {
    const points = [[p.start[0] / 1000, p.start[1] / 1000]];
    for (let i = 0; i + 1 < p.steps.length; i += 2) {
      const [x, y] = points[points.length - 1];
      points.push([x + p.steps[i] / 1000, y + p.steps[i + 1] / 1000]);
    }
    return { slot: p.slot, from: p.from, points, leftMs: p.left_ms };
  }
  function shotPaths(shot) {
    if (!shot.paths) return null;
    return { ms: shot.paths.ms, stones: shot.paths.stones.map(decodePath) };
  }
  function pathDuration(paths) {
    let last = 0;
    for (const p of paths.stones) {
      last = Math.max(last, (p.from + p.points.length - 1) * paths.ms);
      if (p.leftMs !== undefined) last = Math.max(last, p.leftMs + FADE_MS);
    }
    return last;
  }
  function pointAt(path, ms, t) {
    const f = t / ms - path.from;
    if (f <= 0) return path.points[0];
    const last = path.points.length - 1;
    if (f >= last) return path.points[last];
    const i = Math.floor(f), u = f - i;
    const a = path.points[i], b = path.points[i + 1];
    return [a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u];
  }

  // ---- drawing stones ----
  function drawTrails(game, index, paths) {
    const trails = $("trails");
    trails.replaceChildren();
    if (!paths) return;
    const firstSide = firstSideOf(game, game.shots[index].end);
    for (const p of paths.stones) {
      const points = p.points.map(([x, y]) => `${x},${-y}`).join(" ");
      svg("polyline", { class: `trail side${sideOfSlot(firstSide, p.slot)}`, points, "data-slot": p.slot }, trails);
    }
  }
  // While a shot runs, each trail grows behind its stone.
  function growTrail(path, ms, t, at) {
    const line = $("trails").querySelector(`[data-slot="${path.slot}"]`);
    if (!line) return;
    const passed = Math.max(0, Math.min(path.points.length, Math.floor(t / ms - path.from) + 1));
    const points = path.points.slice(0, passed).concat([at]);
    line.setAttribute("points", points.map(([x, y]) => `${x},${-y}`).join(" "));
  }
  // Stones that were in play before the shot and are not after it, marked
  // where they were last seen.
  function removedStones(game, index, paths) {
    const before = stonesBefore(game, index), after = game.shots[index].after;
    const out = [];
    for (let k = 0; k < STONES; ++k) {
      const delivered = k === game.shots[index].shot;
      if (after[k] || !(before[k] || delivered)) continue;
      const path = paths && paths.stones.find((p) => p.slot === k);
      const at = path ? path.points[path.points.length - 1] : before[k];
      if (at) out.push({ slot: k, at });
    }
    return out;
  }
  function drawGhosts(game, index, paths) {
    const ghosts = $("ghosts");
    ghosts.replaceChildren();
    const r = SHEET.stone_radius, c = r * 0.55;
    for (const { slot, at } of removedStones(game, index, paths)) {
      const g = svg("g", { class: "ghost-stone", "data-slot": slot, transform: `translate(${at[0]} ${-at[1]})` }, ghosts);
      svg("circle", { class: "ghost", r }, g);
      svg("line", { class: "ghost-cross", x1: -c, y1: -c, x2: c, y2: c }, g);
      svg("line", { class: "ghost-cross", x1: -c, y1: c, x2: c, y2: -c }, g);
    }
  }
  function drawRest(game, index) {
    const shot = game.shots[index];
    const firstSide = firstSideOf(game, shot.end);
    const paths = shotPaths(shot);
    for (let k = 0; k < STONES; ++k) placeStone(k, sideOfSlot(firstSide, k), shot.after[k], 1, k === shot.shot);
    drawTrails(game, index, paths);
    drawGhosts(game, index, paths);
  }
  // The shot `t` ms after release, for a shot with paths.
  function drawMoving(game, index, paths, t) {
    const shot = game.shots[index];
    const firstSide = firstSideOf(game, shot.end);
    const before = stonesBefore(game, index);
    for (let k = 0; k < STONES; ++k) {
      const path = paths.stones.find((p) => p.slot === k);
      let at = before[k], opacity = at ? 1 : 0;
      if (path) {
        at = pointAt(path, paths.ms, t);
        growTrail(path, paths.ms, t, at);
        opacity = 1;
        if (path.leftMs !== undefined && t > path.leftMs) opacity = Math.max(0, 1 - (t - path.leftMs) / FADE_MS);
      }
      placeStone(k, sideOfSlot(firstSide, k), at, opacity, k === shot.shot);
    }
  }
  // A record without paths: stones fade from where they were to where they rest.
  function drawBlend(game, index, u) {
    const shot = game.shots[index];
    const firstSide = firstSideOf(game, shot.end);
    const before = stonesBefore(game, index);
    for (let k = 0; k < STONES; ++k) {
      const a = before[k], b = shot.after[k];
      let at = b, opacity = 1;
      if (a && b) at = [a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u];
      else if (a) { at = a; opacity = 1 - u; }
      else if (b) opacity = u;
      placeStone(k, sideOfSlot(firstSide, k), at, opacity, k === shot.shot);
    }
  }

  // ---- panels ----
  const cm = (m) => `${Math.round(Math.abs(m) * 100)} cm`;
  const nameWithSwatch = (game, side) => SheetView.nameWithSwatch(game.sides[side], side);
  function describeShot(v) {
    const speed = Math.hypot(v[0], v[1]);
    const angle = (Math.atan2(v[0], -v[1]) * 180) / Math.PI;
    const curl = v[2] === 0 ? "curls right" : "curls left";
    return `${speed.toFixed(3)} m/s at ${angle >= 0 ? "+" : ""}${angle.toFixed(2)}°, ${curl}  (${v[0].toFixed(3)}, ${v[1].toFixed(3)})`;
  }
  function describeMiss(miss) {
    if (!miss) return "–";
    const along = miss.along >= 0 ? "long" : "short";
    const across = miss.across >= 0 ? "right" : "left";
    const total = Math.hypot(miss.along, miss.across);
    return `${cm(total)}: ${cm(miss.along)} ${along}, ${cm(miss.across)} ${across}`;
  }
  function drawScoreboard(game, index) {
    const current = game.shots[index];
    const lastEnd = current.shot === 15 ? current.end : current.end - 1;  // ends scored so far
    const columns = endNumbers(game).map((e) => {
      const record = game.ends.find((x) => x.end === e);
      const scored = record && e <= lastEnd;
      return { label: String(e + 1), end: e, current: e === current.end, hammer: 1 - firstSideOf(game, e),
               points: scored ? [Math.max(0, record.score), Math.max(0, -record.score)] : null };
    });
    SheetView.drawScoreTable(game.sides, columns);
  }
  function drawInfo(game, index) {
    const shot = game.shots[index];
    $("where").textContent = "";
    $("where").append(`End ${shot.end + 1} · shot ${shot.shot + 1} of ${STONES} · `,
                      nameWithSwatch(game, shot.side), ` throws stone ${shot.shot + 1}`);
    const info = $("shot-info");
    info.replaceChildren();
    const row = (label, value, cls) => {
      info.append(html("dt", {}, label));
      const dd = html("dd", cls ? { class: cls } : {});
      dd.append(value);
      info.append(dd);
    };
    row("Asked", describeShot(shot.asked));
    row("Thrown", describeShot(shot.thrown));
    row("Miss", describeMiss(shot.miss));
    row("Thinking", shot.think_ms < 1000 ? `${Math.round(shot.think_ms)} ms` : fmtSeconds(shot.think_ms));
    const removed = removedStones(game, index, shotPaths(shot)).map((r) => `stone ${r.slot + 1}`);
    if (removed.length) row("Removed", removed.join(", "));
    if (shot.discarded) row("Rule", "too fast: the stone was thrown away", "flag");
    if (shot.hog) row("Rule", "short of the hog line: the stone was removed", "flag");
    if (shot.guard_zone_foul) row("Rule", "removed a guarded stone: position restored, the stone removed", "flag");
    if (!shot.paths && !shot.discarded) row("Paths", "not in this record: positions only");
    const used = [0, 1].map((side) => game.shots.slice(0, index + 1).filter((s) => s.side === side)
      .reduce((a, s) => a + s.think_ms, 0));
    SheetView.drawClocks(game.sides, shot.time_left_ms, shot.side,
                         used.map((ms) => `left after this shot · used ${fmtSeconds(ms)}`));
  }
  function drawGameHeader(game) {
    const t = game.termination || {};
    const box = $("termination");
    if (t.reason && t.reason !== "normal") {
      const loser = t.side >= 0 ? game.sides[t.side] : "a player";
      box.textContent = `Game ended early: ${loser} loses by ${t.reason}${t.detail ? ` (${t.detail})` : ""}`;
      box.hidden = false;
    } else {
      box.hidden = true;
    }
    const s = game.settings || {};
    $("match-line").textContent = `Game ${game.game + 1}: ${game.sides[0]} (red) vs ${game.sides[1]} (yellow)` +
      ` · ${game.total[0]} – ${game.total[1]}` + (s.time_ms ? ` · ${fmtSeconds(s.time_ms)} a side` : "") +
      (game.seed ? ` · seed ${game.seed}` : "");
    document.querySelectorAll("#game-list button").forEach((b, i) =>
      b.setAttribute("aria-current", GAMES[i] === game ? "true" : "false"));
  }
  function drawGameList() {
    const list = $("game-list");
    GAMES.forEach((game, i) => {
      const item = html("li");
      const button = html("button", { "data-game": i + 1 });
      const abnormal = game.termination && game.termination.reason && game.termination.reason !== "normal";
      button.append(`Game ${game.game + 1}`);
      const result = html("span", { class: `result${abnormal ? " abnormal" : ""}` },
        `${game.sides[0]} ${game.total[0]} – ${game.total[1]} ${game.sides[1]}` +
        (abnormal ? ` (${game.termination.reason})` : ""));
      button.append(result);
      button.addEventListener("click", () => show(i, 0, false));
      item.append(button);
      list.append(item);
    });
  }

  // ---- state, animation, address ----
  const state = { game: 0, shot: 0, playing: false, timer: null, frame: null, speed: 1 };
  const setPhase = (phase) => { document.body.dataset.phase = phase; };
  function stopMotion() {
    if (state.frame !== null) cancelAnimationFrame(state.frame);
    if (state.timer !== null) clearTimeout(state.timer);
    state.frame = state.timer = null;
  }
  function writeAddress() {
    const game = GAMES[state.game], shot = game.shots[state.shot];
    const hash = `#g${state.game + 1}-e${shot.end + 1}-s${shot.shot + 1}`;
    if (location.hash !== hash) history.replaceState(null, "", hash);
    document.body.dataset.game = String(state.game + 1);
    document.body.dataset.end = String(shot.end + 1);
    document.body.dataset.shot = String(shot.shot + 1);
  }
  function readAddress() {
    const m = /^#g(\d+)(?:-e(\d+)-s(\d+))?$/.exec(location.hash);
    if (!m) return null;
    const g = Number(m[1]) - 1;
    if (!GAMES[g]) return null;
    if (m[2] === undefined) return { game: g, shot: 0 };
    const index = GAMES[g].shots.findIndex((s) => s.end === Number(m[2]) - 1 && s.shot === Number(m[3]) - 1);
    return index < 0 ? null : { game: g, shot: index };
  }
  function rested() {
    setPhase("rest");
    drawRest(GAMES[state.game], state.shot);
    if (state.playing) state.timer = setTimeout(nextShot, PAUSE_BETWEEN_SHOTS_MS / state.speed);
  }
  function animate(game, index) {
    const paths = shotPaths(game.shots[index]);
    const duration = paths ? pathDuration(paths) : 500;
    drawTrails(game, index, paths);
    $("trails").querySelectorAll("polyline").forEach((line) => line.setAttribute("points", ""));
    $("ghosts").replaceChildren();
    setPhase("moving");
    let start = null;
    const frame = (now) => {
      if (start === null) start = now;
      const t = (now - start) * state.speed;
      if (t >= duration) {
        state.frame = null;
        rested();
        return;
      }
      if (paths) drawMoving(game, index, paths, t);
      else drawBlend(game, index, t / duration);
      state.frame = requestAnimationFrame(frame);
    };
    state.frame = requestAnimationFrame(frame);
  }
  function show(gameIndex, shotIndex, animated) {
    stopMotion();
    const game = GAMES[gameIndex];
    if (!game) return;
    if (!game.shots.length) {
      showNoShots(gameIndex);
      return;
    }
    shotIndex = Math.max(0, Math.min(shotIndex, game.shots.length - 1));
    const gameChanged = gameIndex !== state.game || !document.body.dataset.game;
    state.game = gameIndex;
    state.shot = shotIndex;
    if (gameChanged) drawGameHeader(game);
    drawScoreboard(game, shotIndex);
    drawInfo(game, shotIndex);
    writeAddress();
    if (animated) animate(game, shotIndex);
    else rested();
  }
  // A game that ended before its first shot: its players and how it ended.
  function showNoShots(gameIndex) {
    const game = GAMES[gameIndex];
    state.game = gameIndex;
    state.shot = 0;
    drawGameHeader(game);
    for (let k = 0; k < STONES; ++k) placeStone(k, 0, null, 0, false);
    for (const id of ["trails", "ghosts", "scoreboard", "shot-info", "clocks"]) $(id).replaceChildren();
    $("where").textContent = "No shot was played in this game.";
    history.replaceState(null, "", `#g${gameIndex + 1}`);
    document.body.dataset.game = String(gameIndex + 1);
    setPhase("rest");
  }
  function setPlaying(on) {
    state.playing = on;
    $("play").classList.toggle("on", on);
    if (!on && state.timer !== null) { clearTimeout(state.timer); state.timer = null; }
  }
  function nextShot() {
    const game = GAMES[state.game];
    if (!game.shots.length) return setPlaying(false);
    if (state.shot + 1 >= game.shots.length) {
      setPlaying(false);
      show(state.game, state.shot, false);
      return;
    }
    show(state.game, state.shot + 1, true);
  }
  function previousShot() { show(state.game, state.shot - 1, false); }
  function endStart(game, index) {
    const end = game.shots[index].end;
    return game.shots.findIndex((s) => s.end === end);
  }
  function nextEnd() {
    const game = GAMES[state.game];
    if (!game.shots.length) return;
    const end = game.shots[state.shot].end;
    const index = game.shots.findIndex((s) => s.end > end);
    if (index >= 0) show(state.game, index, false);
  }
  function previousEnd() {
    const game = GAMES[state.game];
    if (!game.shots.length) return;
    const start = endStart(game, state.shot);
    show(state.game, start < state.shot ? start : start > 0 ? endStart(game, start - 1) : 0, false);
  }
  function togglePlay() {
    setPlaying(!state.playing);
    if (state.playing && document.body.dataset.phase === "rest") nextShot();
  }

  function bindControls() {
    $("prev-shot").addEventListener("click", previousShot);
    $("next-shot").addEventListener("click", nextShot);
    $("prev-end").addEventListener("click", previousEnd);
    $("next-end").addEventListener("click", nextEnd);
    $("play").addEventListener("click", togglePlay);
    $("again").addEventListener("click", () => show(state.game, state.shot, true));
    $("speed").addEventListener("change", (e) => { state.speed = Number(e.target.value) || 1; });
    document.addEventListener("keydown", (e) => {
      if (e.altKey || e.ctrlKey || e.metaKey || e.target.tagName === "SELECT") return;
      const actions = { ArrowRight: nextShot, ArrowLeft: previousShot, ArrowDown: nextEnd, ArrowUp: previousEnd,
                        " ": togglePlay, Enter: () => show(state.game, state.shot, true) };
      const action = actions[e.key];
      if (!action) return;
      e.preventDefault();  // also keeps a focused button from taking space or Enter as a press
      action();
    });
    window.addEventListener("hashchange", () => {
      const at = readAddress();
      if (at && (at.game !== state.game || at.shot !== state.shot)) show(at.game, at.shot, false);
    });
  }

  SheetView.drawSheet(SHEET);
  drawGameList();
  bindControls();
  if (!GAMES.length) {
    $("where").textContent = "No games in these records.";
    return;
  }
  const start = readAddress() || { game: 0, shot: 0 };
  state.game = -1;
  show(start.game, start.shot, false);
})();
