// Writes ../fsrs_reference_rows.h: the stability and difficulty ts-fsrs computes after each
// answer of a few sequences of ratings, with FSRS-5's default weights, retention 0.9, no fuzz,
// short-term steps on and off. The test that reads the rows needs no node.
//   cd tests/study/fsrs_reference && npm install && node make_rows.mjs &&
//   clang-format -i ../fsrs_reference_rows.h
import { writeFileSync } from "node:fs";
import { fsrs, generatorParameters, default_w, Rating, FSRSVersion } from "ts-fsrs";

const day = 86400000;
const start = Date.UTC(2026, 2, 2, 0, 0, 0); // midnight UTC: whole days and calendar days agree
const names = { 1: "again", 2: "hard", 3: "good", 4: "easy" };

// Each step: [rating, days after the previous answer]; a day count of "due" answers on the
// day the last interval ends.
const sequences = [
  ["good on each due day, six times", [[3, 0], [3, "due"], [3, "due"], [3, "due"], [3, "due"], [3, "due"]]],
  ["good, again after 3 days, relearnt", [[3, 0], [1, 3], [3, 0], [3, 1], [3, 5], [3, 12]]],
  ["twelve misses on one day, then right", [...Array(12).fill([1, 0]), [3, 0], [3, 1]]],
  ["again, good same day, lapses later", [[1, 0], [3, 0], [3, 1], [1, 4], [3, 0], [3, 2]]],
  ["good, then twice more the same day", [[3, 0], [3, 0], [3, 0], [3, 2]]],
  ["every rating", [[4, 0], [2, 5], [3, 0], [1, 20], [4, 0], [3, 30]]],
  ["good far past its time", [[3, 0], [3, 400], [3, 3000]]],
  ["good on each due day, twenty times", Array.from({ length: 20 }, (_, i) => [3, i ? "due" : 0])],
];

let out = `// Made by tests/study/fsrs_reference/make_rows.mjs with ts-fsrs ${FSRSVersion}: the memory
// state after each answer (FSRS-5 default weights, retention 0.9, no fuzz). Do not edit.
#pragma once


namespace fsrs_reference {

struct Row {
    const char* sequence;
    bool short_term; // ts-fsrs's enable_short_term
    int step;        // 0: the first answer
    int rating;      // 1 again, 2 hard, 3 good, 4 easy
    int elapsed_days;
    double stability;
    double difficulty;
};

inline constexpr Row rows[] = {
`;
for (const shortTerm of [true, false]) {
  const f = fsrs(generatorParameters({ w: default_w, enable_fuzz: false, enable_short_term: shortTerm, request_retention: 0.9, maximum_interval: 36500 }));
  for (const [name, steps] of sequences) {
    let memory = null;
    let last = null;
    steps.forEach(([g, after], i) => {
      const t = after === "due" ? f.next_interval(memory.stability, 0) : after;
      // The algorithm's own step: the same formulas as its scheduler, chosen by the whole
      // days since the last answer (0: the same day).
      const next = f.next_state(memory ?? { difficulty: 0, stability: 0 }, i === 0 ? 0 : t, g);
      memory = next;
      last = (last ?? start) + t * day;
      out += `    {"${name}", ${shortTerm}, ${i}, ${g}, ${i === 0 ? 0 : t}, ${next.stability.toFixed(8)}, ${next.difficulty.toFixed(8)}}, // ${names[g]}\n`;
    });
  }
}
out += `};

} // namespace fsrs_reference
`;
writeFileSync(new URL("../fsrs_reference_rows.h", import.meta.url), out);
