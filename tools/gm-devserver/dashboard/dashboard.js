// GM dev server dashboard: reads the data sets below /dashboard/api/ and draws every
// chart as SVG. No libraries and nothing from elsewhere: this file is the whole script.
//
// Each chart card has data-chart (what to draw) and data-api (which data set feeds it).
// When a card is done, its data-state is "drawn", "empty" or "error"; window.dashboardReady
// resolves with the states of all cards once the first load is complete.
(function () {
  "use strict";

  const SvgNs = "http://www.w3.org/2000/svg";
  const states = {};
  let resolveReady = null;
  window.dashboardReady = new Promise((resolve) => { resolveReady = resolve; });

  // ---- small helpers -------------------------------------------------------------

  function svgElement(name, attributes, parent) {
    const node = document.createElementNS(SvgNs, name);
    for (const [key, value] of Object.entries(attributes || {})) {
      node.setAttribute(key, String(value));
    }
    if (parent) {
      parent.appendChild(node);
    }
    return node;
  }

  function text(parent, x, y, content, attributes) {
    const node = svgElement("text", Object.assign({ x: x, y: y }, attributes || {}), parent);
    node.textContent = content;
    return node;
  }

  function tooltip(node, content) {
    const title = svgElement("title", {}, node);
    title.textContent = content;
  }

  function formatNumber(value, digits) {
    return Number(value).toLocaleString("en-US", { maximumFractionDigits: digits === undefined ? 1 : digits });
  }

  function formatCompact(value) {
    const abs = Math.abs(value);
    if (abs >= 1e6) return formatNumber(value / 1e6, 1) + "M";
    if (abs >= 1e4) return formatNumber(value / 1e3, 1) + "k";
    return formatNumber(value, abs < 10 ? 1 : 0);
  }

  // A round upper bound and step for an axis that must reach `max`.
  function niceScale(max, ticks) {
    if (!(max > 0)) return { max: 1, step: 0.25 };
    const rough = max / ticks;
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((s) => s >= rough);
    return { max: Math.ceil(max / step) * step, step: step };
  }

  // The colour number of a series: its own, else its position.
  function colourOf(series, index) {
    return series.colour === undefined ? index : series.colour;
  }

  function message(container, content, isError) {
    container.textContent = "";
    const node = document.createElement("div");
    node.className = isError ? "message error" : "message";
    node.textContent = content;
    container.appendChild(node);
  }

  // Charts are drawn at the size of their card, so text keeps one size on the page.
  function widthOf(container) {
    return Math.max(320, Math.round(container.clientWidth || 640));
  }

  // The SVG of a chart with a y axis: gridlines, tick labels and the plot area.
  function axes(container, options) {
    const width = widthOf(container);
    const height = options.height || 240;
    const left = 48;
    const right = 24;
    const top = options.legend ? 28 : 12;
    const bottom = 34;
    const svg = svgElement("svg", { viewBox: "0 0 " + width + " " + height, role: "img" });
    const plot = { x: left, y: top, w: width - left - right, h: height - top - bottom };
    const scale = options.yMax ? { max: options.yMax, step: options.yMax / 4 } : niceScale(options.max, 4);
    for (let v = 0; v <= scale.max + 1e-9; v += scale.step) {
      const y = plot.y + plot.h - (v / scale.max) * plot.h;
      svgElement("line", { x1: plot.x, x2: plot.x + plot.w, y1: y, y2: y, class: v === 0 ? "axis" : "gridline" }, svg);
      text(svg, plot.x - 6, y + 4, (options.yFormat || formatCompact)(v), { "text-anchor": "end" });
    }
    if (options.legend) {
      let x = plot.x;
      options.legend.forEach((series, i) => {
        svgElement("rect", { x: x, y: 8, width: 10, height: 10, rx: 2, class: "s" + (colourOf(series, i) % 6) }, svg);
        text(svg, x + 14, 17, series.name, { class: "legend" });
        x += 24 + series.name.length * 7;
      });
    }
    container.textContent = "";
    container.appendChild(svg);
    return {
      svg: svg,
      plot: plot,
      y: (v) => plot.y + plot.h - (Math.min(v, scale.max) / scale.max) * plot.h,
    };
  }

  // Category labels under the plot, thinned out so they never overlap.
  function categoryLabels(chart, labels, centerOf) {
    const widest = labels.reduce((most, label) => Math.max(most, String(label).length), 1);
    const fit = Math.max(2, Math.floor(chart.plot.w / (widest * 7 + 14)));
    const every = Math.max(1, Math.ceil(labels.length / fit));
    labels.forEach((label, i) => {
      if (i % every === 0) {
        text(chart.svg, centerOf(i), chart.plot.y + chart.plot.h + 16, label, { "text-anchor": "middle" });
      }
    });
  }

  // ---- chart kinds -----------------------------------------------------------------

  // The axes of a chart of series over categories; null (and a message) without data.
  function seriesAxes(container, options, legend) {
    const values = options.series.flatMap((s) => s.values).filter((v) => v !== null);
    if (options.labels.length === 0 || values.length === 0) {
      message(container, "No data yet");
      return null;
    }
    return axes(container, {
      max: Math.max.apply(null, values),
      yMax: options.yMax,
      yFormat: options.yFormat,
      legend: legend,
      height: options.height,
    });
  }

  // Vertical bars; several series are drawn side by side per category. Null values
  // leave a gap.
  function barChart(container, options) {
    const chart = seriesAxes(container, options, options.series.length > 1 ? options.series : null);
    if (!chart) return "empty";
    const slot = chart.plot.w / options.labels.length;
    const groupWidth = slot * (options.labels.length > 40 ? 0.9 : 0.72);
    const barWidth = groupWidth / options.series.length;
    const showValues = options.labels.length * options.series.length <= 14;
    options.series.forEach((series, s) => {
      series.values.forEach((value, i) => {
        if (value === null) return;
        const x = chart.plot.x + i * slot + (slot - groupWidth) / 2 + s * barWidth;
        const y = chart.y(value);
        const bar = svgElement("rect", {
          x: x, y: y, width: Math.max(barWidth - 1, 1), height: chart.plot.y + chart.plot.h - y,
          rx: Math.min(3, barWidth / 4),
          class: "bar s" + (colourOf(series, s) % 6) + (series.weak && series.weak[i] ? " weak" : ""),
        }, chart.svg);
        tooltip(bar, options.labels[i] + " - " + series.name + ": " + (options.valueFormat || formatNumber)(value));
        if (showValues) {
          text(chart.svg, x + barWidth / 2, y - 4, (options.valueFormat || formatCompact)(value),
               { "text-anchor": "middle", class: "value" });
        }
      });
    });
    categoryLabels(chart, options.labels, (i) => chart.plot.x + (i + 0.5) * slot);
    return "drawn";
  }

  // One line per series over shared categories, with a light area under the first.
  function lineChart(container, options) {
    const chart = seriesAxes(container, options, options.series);
    if (!chart) return "empty";
    const step = options.labels.length > 1 ? chart.plot.w / (options.labels.length - 1) : 0;
    const xOf = (i) => chart.plot.x + (options.labels.length > 1 ? i * step : chart.plot.w / 2);
    options.series.forEach((series, s) => {
      const points = series.values.map((v, i) => (v === null ? null : [xOf(i), chart.y(v)])).filter((p) => p);
      if (points.length === 0) return;
      const d = points.map((p, i) => (i === 0 ? "M" : "L") + p[0].toFixed(1) + " " + p[1].toFixed(1)).join(" ");
      const colour = " s" + (colourOf(series, s) % 6);
      if (s === 0) {
        const base = chart.plot.y + chart.plot.h;
        const last = points[points.length - 1][0].toFixed(1);
        const area = d + " L" + last + " " + base + " L" + points[0][0].toFixed(1) + " " + base + " Z";
        svgElement("path", { d: area, class: "area" + colour }, chart.svg);
      }
      svgElement("path", { d: d, class: "line" + colour }, chart.svg);
      if (points.length <= 40) {
        series.values.forEach((v, i) => {
          if (v === null) return;
          const dot = svgElement("circle", { cx: xOf(i), cy: chart.y(v), r: 3, class: "dot" + colour }, chart.svg);
          tooltip(dot, options.labels[i] + " - " + series.name + ": " + (options.valueFormat || formatNumber)(v));
        });
      }
    });
    categoryLabels(chart, options.labels, xOf);
    return "drawn";
  }

  // Horizontal bars, largest first, with the value at the end of each bar.
  function horizontalBars(container, rows) {
    if (rows.length === 0) {
      message(container, "No data yet");
      return "empty";
    }
    const width = widthOf(container);
    const rowHeight = 28;
    const labelWidth = 170;
    const height = rows.length * rowHeight + 16;
    const svg = svgElement("svg", { viewBox: "0 0 " + width + " " + height, role: "img" });
    const max = Math.max.apply(null, rows.map((r) => r.value)) || 1;
    const total = rows.reduce((sum, r) => sum + r.value, 0) || 1;
    const barSpace = width - labelWidth - 100;
    rows.forEach((row, i) => {
      const y = 8 + i * rowHeight;
      text(svg, labelWidth - 8, y + 15, row.label, { "text-anchor": "end", class: "legend" });
      const bar = svgElement("rect", {
        x: labelWidth, y: y + 3, width: Math.max(2, (row.value / max) * barSpace), height: rowHeight - 8, rx: 4,
        class: "bar s" + ((row.colour === undefined ? i : row.colour) % 6),
      }, svg);
      tooltip(bar, row.label + ": " + formatNumber(row.value));
      text(svg, labelWidth + (row.value / max) * barSpace + 6, y + 15,
           formatNumber(row.value, 0) + " (" + formatNumber((100 * row.value) / total, 1) + "%)", { class: "value" });
    });
    container.textContent = "";
    container.appendChild(svg);
    return "drawn";
  }

  // ---- the charts of this page -----------------------------------------------------

  const percent = (v) => formatNumber(v, 0) + "%";
  // Levels with fewer attempts than this are drawn pale: too few to say much.
  const FewAttempts = 20;
  const shortDay = (day) => day.slice(5);

  const draw = {
    "funnel": (c, data) => barChart(c, {
      labels: data.steps.map((s) => s.step),
      series: [{ name: "Players", values: data.steps.map((s) => s.players) }],
      valueFormat: (v) => formatNumber(v, 0),
    }),
    "win-rate": (c, data) => barChart(c, {
      labels: data.levels.map((l) => l.step),
      series: [{
        name: "Win rate", values: data.levels.map((l) => 100 * l.winRate), colour: 1,
        weak: data.levels.map((l) => l.attempts < FewAttempts),
      }],
      yMax: 100, yFormat: percent, valueFormat: percent,
    }),
    "play-time": (c, data) => barChart(c, {
      labels: data.levels.map((l) => l.step),
      series: [{
        name: "Median", values: data.levels.map((l) => l.medianSeconds), colour: 4,
        weak: data.levels.map((l) => l.attempts < FewAttempts),
      }],
      valueFormat: (v) => formatNumber(v, 1) + " s",
    }),
    "sessions": (c, data) => barChart(c, {
      labels: data.days.map((d) => shortDay(d.day)),
      series: [{ name: "Sessions", values: data.days.map((d) => d.sessions), colour: 4 }],
      valueFormat: (v) => formatNumber(v, 0),
    }),
    "play-seconds": (c, data) => lineChart(c, {
      labels: data.days.map((d) => shortDay(d.day)),
      series: [{ name: "Hours played", values: data.days.map((d) => d.playSeconds / 3600) }],
      valueFormat: (v) => formatNumber(v, 1) + " h",
    }),
    "retention": (c, data) => barChart(c, {
      labels: data.cohorts.map((d) => shortDay(d.day)),
      series: [
        { name: "Day 1", values: data.cohorts.map((d) => (d.day1Rate === null ? null : 100 * d.day1Rate)), colour: 0 },
        { name: "Day 7", values: data.cohorts.map((d) => (d.day7Rate === null ? null : 100 * d.day7Rate)), colour: 2 },
      ],
      yMax: 100, yFormat: percent, valueFormat: percent,
    }),
    "quality": (c, data) => barChart(c, {
      labels: data.settings.map((s) => "Q" + s.qualitySetting),
      series: [{ name: "Reports", values: data.settings.map((s) => s.reports), colour: 5 }],
      valueFormat: (v) => formatNumber(v, 0),
    }),
    "quality-fps": (c, data) => barChart(c, {
      labels: data.settings.map((s) => "Q" + s.qualitySetting),
      series: [
        { name: "Initial FPS", values: data.settings.map((s) => s.meanInitialFps), colour: 2 },
        { name: "Final FPS", values: data.settings.map((s) => s.meanFinalFps), colour: 1 },
      ],
      valueFormat: (v) => formatNumber(v, 1),
    }),
    "ab-groups": (c, data) => horizontalBars(c, data.tests.flatMap((t) => t.groups.map((g) => ({
      label: "Test " + t.abTestId + " / group " + g.group, value: g.players, colour: g.group - 1,
    })))),
    "funnel-by-group": (c, data) => {
      const steps = [];
      data.groups.forEach((g) => g.steps.forEach((s) => { if (!steps.includes(s.step)) steps.push(s.step); }));
      steps.sort((a, b) => Number(a.slice(1)) - Number(b.slice(1)));
      return lineChart(c, {
        labels: steps,
        series: data.groups.map((g) => {
          const share = new Map(g.steps.map((s) => [s.step, 100 * s.share]));
          return {
            name: "Test " + g.abTestId + " / group " + g.group + " (" + formatNumber(g.players, 0) + ")",
            values: steps.map((s) => (share.has(s) ? share.get(s) : 0)),
          };
        }),
        yMax: 100, yFormat: percent, valueFormat: percent, height: 260,
      });
    },
    "attribution": (c, data) => horizontalBars(c, data.sources.map((s) => ({ label: s.source, value: s.players }))),
  };

  // ---- loading -----------------------------------------------------------------------

  async function fetchJson(path) {
    const response = await fetch(path, { credentials: "same-origin", headers: { Accept: "application/json" } });
    if (response.status === 401) {
      window.location.reload();
      throw new Error("the login has expired");
    }
    if (!response.ok) {
      throw new Error(path + " answered HTTP " + response.status);
    }
    return response.json();
  }

  function stat(label, value) {
    const node = document.createElement("div");
    node.className = "stat";
    const valueNode = document.createElement("div");
    valueNode.className = "value";
    valueNode.textContent = value;
    const labelNode = document.createElement("div");
    labelNode.className = "label";
    labelNode.textContent = label;
    node.appendChild(valueNode);
    node.appendChild(labelNode);
    return node;
  }

  function showSummary(game, results) {
    const summary = document.getElementById("summary");
    summary.textContent = "";
    const daily = results.daily;
    const funnel = results.funnel;
    const sessions = daily ? daily.days.reduce((sum, d) => sum + d.sessions, 0) : 0;
    const seconds = daily ? daily.days.reduce((sum, d) => sum + d.playSeconds, 0) : 0;
    summary.appendChild(stat("Players", formatNumber(game ? game.players : 0, 0)));
    summary.appendChild(stat("Levels reached", funnel ? String(funnel.steps.length) : "-"));
    summary.appendChild(stat("Sessions", formatNumber(sessions, 0)));
    summary.appendChild(stat("Hours played", formatNumber(seconds / 3600, 1)));
  }

  async function load(gameId, games) {
    const cards = Array.from(document.querySelectorAll("[data-chart]"));
    const apis = Array.from(new Set(cards.map((card) => card.dataset.api)));
    const results = {};
    await Promise.all(apis.map(async (api) => {
      try {
        results[api] = await fetchJson("/dashboard/api/" + api + "?game=" + encodeURIComponent(gameId));
      } catch (error) {
        results[api] = error;
      }
    }));
    for (const card of cards) {
      const container = card.querySelector(".chart");
      const result = results[card.dataset.api];
      let state = "error";
      if (result instanceof Error) {
        message(container, "Cannot load: " + result.message, true);
      } else {
        state = draw[card.dataset.chart](container, result);
      }
      card.dataset.state = state;
      states[card.dataset.chart] = state;
    }
    showSummary(games.find((g) => String(g.id) === String(gameId)), results);
    document.getElementById("updated").textContent = "Updated " + new Date().toLocaleTimeString("en-GB") + ".";
  }

  async function start() {
    const select = document.getElementById("game");
    let games = [];
    try {
      games = (await fetchJson("/dashboard/api/games")).games;
    } catch (error) {
      document.getElementById("updated").textContent = "Cannot list the games: " + error.message;
    }
    for (const game of games) {
      const option = document.createElement("option");
      option.value = String(game.id);
      option.textContent = game.id + " (" + formatNumber(game.players, 0) + " players)";
      select.appendChild(option);
    }
    // Open on the game with the most players.
    const busiest = games.reduce((best, g) => (best === null || g.players > best.players ? g : best), null);
    if (busiest) {
      select.value = String(busiest.id);
    }
    const reload = () => load(select.value, games);
    select.addEventListener("change", reload);
    document.getElementById("refresh").addEventListener("click", reload);
    if (games.length > 0) {
      await reload();
    }
    resolveReady(Object.assign({}, states));
  }

  document.addEventListener("DOMContentLoaded", () => {
    start().catch((error) => {
      document.getElementById("updated").textContent = "Error: " + error.message;
      resolveReady(Object.assign({}, states));
    });
  });
})();
