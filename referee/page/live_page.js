"use strict";
// The live view: a running match of the runner's HTTP server, followed on its
// spectator stream (GET /matches/{id}/viewer). Every state is drawn as it
// comes; a dropped stream is opened again and its replay of the current end
// brings the page back to the latest state. Without a match id in its data
// the page follows the runner's current game (GET /current-match) and moves
// on to the next game when one ends.
(function () {
  const { STONES, $, html, placeStone, fmtSeconds } = SheetView;
  const DATA = JSON.parse($("live-data").textContent);
  const SHEET = DATA.sheet;
  const SERVER_TEE_Y = DATA.server_frame.tee_y;  // m, the tee in the servers' frame
  const FOLLOWING = !DATA.match;
  const RETRY_MS = 1000;  // between attempts to reopen a stream or find the next game
  const TEAMS = ["team0", "team1"];
  const STONES_PER_TEAM = STONES / 2;

  // The one place the servers' frame becomes the record's: half a turn about
  // the tee. (0, 0), their release point, is how they write a stone not
  // thrown or out of play.
  function recordPoint(p) {
    if (p.x === 0 && p.y === 0) return null;
    return [SHEET.tee_x - p.x, SERVER_TEE_Y + SHEET.tee_y - p.y];
  }
  const teamIndex = (name) => TEAMS.indexOf(name);
  const delivered = (state) => (state.total_shot_number === null ? -1 : state.total_shot_number);

  const live = {
    match: null,      // the id followed
    names: ["team0", "team1"],
    source: null,     // the open EventSource
    replay: null,     // the best state of a replay still coming in
    state: null,      // the state drawn
    hammers: {},      // end -> the team with its last stone, as the states showed it
    over: false,
    retry: null,
    connections: 0,
  };

  function setPhase(phase, text) {
    document.body.dataset.phase = phase;
    $("live-status").textContent = text;
  }
  function later(action) {
    clearTimeout(live.retry);
    live.retry = setTimeout(action, RETRY_MS);
  }

  // ---- following the runner's games ----
  async function follow() {
    try {
      const reply = await fetch("/current-match", { cache: "no-store" });
      if (!reply.ok) throw new Error(`status ${reply.status}`);
      const id = (await reply.json()).match_id;
      if (id !== live.match) watch(id);
      else if (!live.over && !live.source) openStream();
      else later(follow);
    } catch (e) {
      if (live.over) $("live-status").textContent = "game over · waiting for the next game";
      else if (live.match) setPhase("reconnecting", "reconnecting");
      else setPhase("waiting", "waiting for the runner");
      later(follow);
    }
  }

  function watch(id) {
    closeStream();
    Object.assign(live, { match: id, names: ["team0", "team1"], replay: null, state: null, hammers: {}, over: false });
    document.body.dataset.match = id;
    $("result").hidden = true;
    for (let k = 0; k < STONES; ++k) placeStone(k, 0, null, 0, false);
    for (const part of ["scoreboard", "shot-info", "clocks"]) $(part).replaceChildren();
    $("where").textContent = "Waiting for the first state: both teams must join.";
    drawHeader();
    fetch(`/matches/${encodeURIComponent(id)}`, { cache: "no-store" })
      .then((reply) => (reply.ok ? reply.json() : null))
      .then((match) => {
        if (!match || live.match !== id) return;
        TEAMS.forEach((team, side) => {
          const t = match.teams && match.teams[team];
          if (t && t.team_name) live.names[side] = t.team_name;
        });
        drawHeader();
        if (live.state) draw(live.state);
      })
      .catch(() => {});
    openStream();
  }

  // ---- the stream ----
  function openStream() {
    closeStream();
    const source = new EventSource(`/matches/${encodeURIComponent(live.match)}/viewer`);
    live.source = source;
    live.replay = null;
    document.body.dataset.connections = String(++live.connections);
    let drawn = 0;  // states drawn from this connection
    document.body.dataset.drawn = "0";
    setPhase("connecting", "connecting");
    source.onopen = () => { if (!live.over) setPhase("live", "live"); };
    source.addEventListener("state_update", (e) => replayed(JSON.parse(e.data)));
    source.addEventListener("latest_state_update", (e) => {
      latest(JSON.parse(e.data));
      document.body.dataset.drawn = String(++drawn);
    });
    source.onerror = () => {
      if (source !== live.source) return;
      closeStream();
      if (live.over) return;
      setPhase("reconnecting", "reconnecting");
      later(FOLLOWING ? follow : openStream);
    };
  }
  function closeStream() {
    if (live.source) live.source.close();
    live.source = null;
  }

  // A replay orders its states by team shot only: the one furthest on is current.
  const furtherOn = (a, b) =>
    a.end_number !== b.end_number ? a.end_number > b.end_number : delivered(a) >= delivered(b);
  function replayed(state) {
    noteHammer(state);
    if (!live.replay || furtherOn(state, live.replay)) live.replay = state;
  }
  function latest(state) {
    noteHammer(state);
    if (live.replay && !furtherOn(state, live.replay)) state = live.replay;
    live.replay = null;
    draw(state);
    if (state.winner_team) gameOver();
  }
  function gameOver() {
    live.over = true;
    closeStream();  // the servers never end a stream themselves
    setPhase("over", FOLLOWING ? "game over · waiting for the next game" : "game over");
    if (FOLLOWING) later(follow);
  }

  // The team with an end's last stone, from whoever is to throw which stone.
  function noteHammer(state) {
    const team = teamIndex(state.next_shot_team);
    const n = delivered(state);
    if (team < 0 || n < 0) return;
    live.hammers[state.end_number] = n % 2 === 1 ? team : 1 - team;
  }

  // ---- drawing a state ----
  function draw(state) {
    live.state = state;
    const end = state.end_number, n = Math.max(0, delivered(state));
    const hammer = live.hammers[end] !== undefined ? live.hammers[end] : 1;
    const stones = state.stone_coordinate.data;
    TEAMS.forEach((team, side) => {
      const list = stones[team] || [];
      for (let k = 0; k < STONES_PER_TEAM; ++k) {
        const slot = 2 * k + (side === hammer ? 1 : 0);
        const at = list[k] ? recordPoint(list[k]) : null;
        placeStone(slot, side, at, 1, slot === n - 1);
      }
    });
    drawBoard(state);
    drawInfo(state);
    Object.assign(document.body.dataset, {
      end: String(end + 1), shot: String(n), next: state.next_shot_team || "", winner: state.winner_team || "",
    });
  }

  function drawHeader() {
    $("match-line").textContent = `${live.names[0]} (red) vs ${live.names[1]} (yellow)` +
      (live.match ? ` · match ${live.match}` : "");
  }

  const totals = (state) => TEAMS.map((team) => state.score[team].reduce((a, p) => a + (p || 0), 0));

  function drawBoard(state) {
    const regular = state.score.team0.length - 1;  // the last entry holds every extra end
    const end = state.end_number;
    const endFinished = state.next_shot_team === null && (delivered(state) === STONES || state.winner_team);
    const scored = (e) => e < end || (e === end && endFinished);
    const columns = [];
    for (let e = 0; e < regular; ++e)
      columns.push({ label: String(e + 1), end: e, current: e === end, hammer: live.hammers[e] ?? -1,
                     points: scored(e) ? TEAMS.map((t) => state.score[t][e]) : null });
    if (end >= regular)
      columns.push({ label: "X", end: regular, current: true, hammer: live.hammers[end] ?? -1,
                     points: end > regular || endFinished ? TEAMS.map((t) => state.score[t][regular]) : null });
    SheetView.drawScoreTable(live.names, columns);
  }

  function drawInfo(state) {
    const end = state.end_number, n = delivered(state);
    const regular = state.score.team0.length - 1;
    const mover = teamIndex(state.next_shot_team);
    const where = $("where");
    where.textContent = "";
    const result = $("result");
    if (state.winner_team) {
      const winner = teamIndex(state.winner_team), total = totals(state);
      result.textContent = `Final: ${live.names[winner]} wins ${total[0]} – ${total[1]}`;
      result.dataset.winner = String(winner);
      result.hidden = false;
      where.append(`Game over after ${end + 1} ends`);
    } else if (mover >= 0) {
      where.append(`End ${end + 1}${end >= regular ? " (extra)" : ""} · shot ${n + 1} of ${STONES} · `,
                   SheetView.nameWithSwatch(live.names[mover], mover), " to throw");
    } else {
      where.append(`End ${end + 1} is over`);
    }
    const info = $("shot-info");
    info.replaceChildren();
    const row = (label, value) => info.append(html("dt", {}, label), html("dd", {}, value));
    const total = totals(state);
    row("Score", `${total[0]} – ${total[1]}`);
    row("Stones delivered", `${Math.max(0, n)} of ${STONES} this end`);
    const move = state.last_move;
    if (move) {
      const spin = move.angular_velocity > 0 ? "counter-clockwise" : "clockwise";
      row("Last shot", `${move.translational_velocity.toFixed(3)} m/s at ` +
          `${((move.shot_angle * 180) / Math.PI).toFixed(2)}°, ${spin} ${Math.abs(move.angular_velocity).toFixed(2)} rad/s`);
    }
    const extra = end >= regular;
    const left = extra ? [state.first_team_extra_end_remaining_time, state.second_team_extra_end_remaining_time]
                       : [state.first_team_remaining_time, state.second_team_remaining_time];
    SheetView.drawClocks(live.names, left.map((s) => s * 1000), mover,
                         [0, 1].map((side) => (extra ? "left in the extra-end pool" : "left for the regular ends") +
                                               (side === mover ? " · to throw" : "")));
  }

  SheetView.drawSheet(SHEET);
  if (FOLLOWING) {
    setPhase("waiting", "finding the runner's game");
    follow();
  } else {
    watch(DATA.match);
  }
})();
