// Made by tests/study/fsrs_reference/make_rows.mjs with ts-fsrs v4.7.1 using FSRS-5.0: the memory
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
    {"good on each due day, six times", true, 0, 3, 0, 3.17300000, 5.28243442},             // good
    {"good on each due day, six times", true, 1, 3, 3, 10.73892592, 5.27296793},            // good
    {"good on each due day, six times", true, 2, 3, 11, 34.57762416, 5.26354498},           // good
    {"good on each due day, six times", true, 3, 3, 35, 100.74831139, 5.25416538},          // good
    {"good on each due day, six times", true, 4, 3, 101, 269.28383500, 5.24482893},         // good
    {"good on each due day, six times", true, 5, 3, 269, 669.30934162, 5.23553542},         // good
    {"good, again after 3 days, relearnt", true, 0, 3, 0, 3.17300000, 5.28243442},          // good
    {"good, again after 3 days, relearnt", true, 1, 1, 3, 1.05556109, 6.79693258},          // again
    {"good, again after 3 days, relearnt", true, 2, 3, 0, 1.48598852, 6.78049940},          // good
    {"good, again after 3 days, relearnt", true, 3, 3, 1, 3.58149380, 6.76414181},          // good
    {"good, again after 3 days, relearnt", true, 4, 3, 5, 12.38989600, 6.74785946},         // good
    {"good, again after 3 days, relearnt", true, 5, 3, 12, 31.47903171, 6.73165201},        // good
    {"twelve misses on one day, then right", true, 0, 1, 0, 0.40255000, 7.19490000},        // again
    {"twelve misses on one day, then right", true, 1, 1, 0, 0.20168903, 8.08279701},        // again
    {"twelve misses on one day, then right", true, 2, 1, 0, 0.10105196, 8.67978303},        // again
    {"twelve misses on one day, then right", true, 3, 1, 0, 0.05062991, 9.08117226},        // again
    {"twelve misses on one day, then right", true, 4, 1, 0, 0.02536703, 9.35105013},        // again
    {"twelve misses on one day, then right", true, 5, 1, 0, 0.01270961, 9.53250508},        // again
    {"twelve misses on one day, then right", true, 6, 1, 0, 0.01000000, 9.65450804},        // again
    {"twelve misses on one day, then right", true, 7, 1, 0, 0.01000000, 9.73653790},        // again
    {"twelve misses on one day, then right", true, 8, 1, 0, 0.01000000, 9.79169145},        // again
    {"twelve misses on one day, then right", true, 9, 1, 0, 0.01000000, 9.82877447},        // again
    {"twelve misses on one day, then right", true, 10, 1, 0, 0.01000000, 9.85370759},       // again
    {"twelve misses on one day, then right", true, 11, 1, 0, 0.01000000, 9.87047161},       // again
    {"twelve misses on one day, then right", true, 12, 3, 0, 0.01407771, 9.83990015},       // good
    {"twelve misses on one day, then right", true, 13, 3, 1, 0.16364164, 9.80946932},       // good
    {"again, good same day, lapses later", true, 0, 1, 0, 0.40255000, 7.19490000},          // again
    {"again, good same day, lapses later", true, 1, 3, 0, 0.56669830, 7.17663617},          // good
    {"again, good same day, lapses later", true, 2, 3, 1, 2.48051861, 7.15845635},          // good
    {"again, good same day, lapses later", true, 3, 1, 4, 0.97654048, 8.05829378},          // again
    {"again, good same day, lapses later", true, 4, 3, 0, 1.37474558, 8.03605834},          // good
    {"again, good same day, lapses later", true, 5, 3, 2, 4.12277272, 8.01392518},          // good
    {"good, then twice more the same day", true, 0, 3, 0, 3.17300000, 5.28243442},          // good
    {"good, then twice more the same day", true, 1, 3, 0, 4.46685806, 5.27296793},          // good
    {"good, then twice more the same day", true, 2, 3, 0, 6.28831420, 5.26354498},          // good
    {"good, then twice more the same day", true, 3, 3, 2, 11.27320935, 5.25416538},         // good
    {"every rating", true, 0, 4, 0, 15.69105000, 3.22450159},                               // easy
    {"every rating", true, 1, 2, 5, 19.19748962, 4.31888172},                               // hard
    {"every rating", true, 2, 3, 0, 27.02567328, 4.31384757},                               // good
    {"every rating", true, 3, 1, 20, 3.30859557, 6.14569399},                               // again
    {"every rating", true, 4, 4, 0, 7.80747459, 5.50970807},                                // easy
    {"every rating", true, 5, 3, 30, 58.68457242, 5.49919612},                              // good
    {"good far past its time", true, 0, 3, 0, 3.17300000, 5.28243442},                      // good
    {"good far past its time", true, 1, 3, 400, 99.93236893, 5.27296793},                   // good
    {"good far past its time", true, 2, 3, 3000, 1549.17949578, 5.26354498},                // good
    {"good on each due day, twenty times", true, 0, 3, 0, 3.17300000, 5.28243442},          // good
    {"good on each due day, twenty times", true, 1, 3, 3, 10.73892592, 5.27296793},         // good
    {"good on each due day, twenty times", true, 2, 3, 11, 34.57762416, 5.26354498},        // good
    {"good on each due day, twenty times", true, 3, 3, 35, 100.74831139, 5.25416538},       // good
    {"good on each due day, twenty times", true, 4, 3, 101, 269.28383500, 5.24482893},      // good
    {"good on each due day, twenty times", true, 5, 3, 269, 669.30934162, 5.23553542},      // good
    {"good on each due day, twenty times", true, 6, 3, 669, 1563.23766106, 5.22628466},     // good
    {"good on each due day, twenty times", true, 7, 3, 1563, 3453.86237251, 5.21707646},    // good
    {"good on each due day, twenty times", true, 8, 3, 3454, 7261.13711193, 5.20791062},    // good
    {"good on each due day, twenty times", true, 9, 3, 7261, 14598.04230033, 5.19878694},   // good
    {"good on each due day, twenty times", true, 10, 3, 14598, 28191.83037373, 5.18970523}, // good
    {"good on each due day, twenty times", true, 11, 3, 28192, 36500.00000000, 5.18066529}, // good
    {"good on each due day, twenty times", true, 12, 3, 36500, 36500.00000000, 5.17166694}, // good
    {"good on each due day, twenty times", true, 13, 3, 36500, 36500.00000000, 5.16270998}, // good
    {"good on each due day, twenty times", true, 14, 3, 36500, 36500.00000000, 5.15379422}, // good
    {"good on each due day, twenty times", true, 15, 3, 36500, 36500.00000000, 5.14491947}, // good
    {"good on each due day, twenty times", true, 16, 3, 36500, 36500.00000000, 5.13608555}, // good
    {"good on each due day, twenty times", true, 17, 3, 36500, 36500.00000000, 5.12729226}, // good
    {"good on each due day, twenty times", true, 18, 3, 36500, 36500.00000000, 5.11853942}, // good
    {"good on each due day, twenty times", true, 19, 3, 36500, 36500.00000000, 5.10982685}, // good
    {"good on each due day, six times", false, 0, 3, 0, 3.17300000, 5.28243442},            // good
    {"good on each due day, six times", false, 1, 3, 3, 10.73892592, 5.27296793},           // good
    {"good on each due day, six times", false, 2, 3, 11, 34.57762416, 5.26354498},          // good
    {"good on each due day, six times", false, 3, 3, 35, 100.74831139, 5.25416538},         // good
    {"good on each due day, six times", false, 4, 3, 101, 269.28383500, 5.24482893},        // good
    {"good on each due day, six times", false, 5, 3, 269, 669.30934162, 5.23553542},        // good
    {"good, again after 3 days, relearnt", false, 0, 3, 0, 3.17300000, 5.28243442},         // good
    {"good, again after 3 days, relearnt", false, 1, 1, 3, 1.05556109, 6.79693258},         // again
    {"good, again after 3 days, relearnt", false, 2, 3, 0, 1.05556109, 6.78049940},         // good
    {"good, again after 3 days, relearnt", false, 3, 3, 1, 3.17725976, 6.76414181},         // good
    {"good, again after 3 days, relearnt", false, 4, 3, 5, 11.96335259, 6.74785946},        // good
    {"good, again after 3 days, relearnt", false, 5, 3, 12, 31.06571124, 6.73165201},       // good
    {"twelve misses on one day, then right", false, 0, 1, 0, 0.40255000, 7.19490000},       // again
    {"twelve misses on one day, then right", false, 1, 1, 0, 0.16443829, 8.08279701},       // again
    {"twelve misses on one day, then right", false, 2, 1, 0, 0.07105131, 8.67978303},       // again
    {"twelve misses on one day, then right", false, 3, 1, 0, 0.03139212, 9.08117226},       // again
    {"twelve misses on one day, then right", false, 4, 1, 0, 0.01398747, 9.35105013},       // again
    {"twelve misses on one day, then right", false, 5, 1, 0, 0.01000000, 9.53250508},       // again
    {"twelve misses on one day, then right", false, 6, 1, 0, 0.01000000, 9.65450804},       // again
    {"twelve misses on one day, then right", false, 7, 1, 0, 0.01000000, 9.73653790},       // again
    {"twelve misses on one day, then right", false, 8, 1, 0, 0.01000000, 9.79169145},       // again
    {"twelve misses on one day, then right", false, 9, 1, 0, 0.01000000, 9.82877447},       // again
    {"twelve misses on one day, then right", false, 10, 1, 0, 0.01000000, 9.85370759},      // again
    {"twelve misses on one day, then right", false, 11, 1, 0, 0.01000000, 9.87047161},      // again
    {"twelve misses on one day, then right", false, 12, 3, 0, 0.01000000, 9.83990015},      // good
    {"twelve misses on one day, then right", false, 13, 3, 1, 0.12826295, 9.80946932},      // good
    {"again, good same day, lapses later", false, 0, 1, 0, 0.40255000, 7.19490000},         // again
    {"again, good same day, lapses later", false, 1, 3, 0, 0.40255000, 7.17663617},         // good
    {"again, good same day, lapses later", false, 2, 3, 1, 2.27394890, 7.15845635},         // good
    {"again, good same day, lapses later", false, 3, 1, 4, 0.94178217, 8.05829378},         // again
    {"again, good same day, lapses later", false, 4, 3, 0, 0.94178217, 8.03605834},         // good
    {"again, good same day, lapses later", false, 5, 3, 2, 3.64629341, 8.01392518},         // good
    {"good, then twice more the same day", false, 0, 3, 0, 3.17300000, 5.28243442},         // good
    {"good, then twice more the same day", false, 1, 3, 0, 3.17300000, 5.27296793},         // good
    {"good, then twice more the same day", false, 2, 3, 0, 3.17300000, 5.26354498},         // good
    {"good, then twice more the same day", false, 3, 3, 2, 8.40159233, 5.25416538},         // good
    {"every rating", false, 0, 4, 0, 15.69105000, 3.22450159},                              // easy
    {"every rating", false, 1, 2, 5, 19.19748962, 4.31888172},                              // hard
    {"every rating", false, 2, 3, 0, 19.19748962, 4.31384757},                              // good
    {"every rating", false, 3, 1, 20, 2.99690991, 6.14569399},                              // again
    {"every rating", false, 4, 4, 0, 2.99690991, 5.50970807},                               // easy
    {"every rating", false, 5, 3, 30, 42.79236130, 5.49919612},                             // good
    {"good far past its time", false, 0, 3, 0, 3.17300000, 5.28243442},                     // good
    {"good far past its time", false, 1, 3, 400, 99.93236893, 5.27296793},                  // good
    {"good far past its time", false, 2, 3, 3000, 1549.17949578, 5.26354498},               // good
    {"good on each due day, twenty times", false, 0, 3, 0, 3.17300000, 5.28243442},         // good
    {"good on each due day, twenty times", false, 1, 3, 3, 10.73892592, 5.27296793},        // good
    {"good on each due day, twenty times", false, 2, 3, 11, 34.57762416, 5.26354498},       // good
    {"good on each due day, twenty times", false, 3, 3, 35, 100.74831139, 5.25416538},      // good
    {"good on each due day, twenty times", false, 4, 3, 101, 269.28383500, 5.24482893},     // good
    {"good on each due day, twenty times", false, 5, 3, 269, 669.30934162, 5.23553542},     // good
    {"good on each due day, twenty times", false, 6, 3, 669, 1563.23766106, 5.22628466},    // good
    {"good on each due day, twenty times", false, 7, 3, 1563, 3453.86237251, 5.21707646},   // good
    {"good on each due day, twenty times", false, 8, 3, 3454, 7261.13711193, 5.20791062},   // good
    {"good on each due day, twenty times", false, 9, 3, 7261, 14598.04230033, 5.19878694},  // good
    {"good on each due day, twenty times", false, 10, 3, 14598, 28191.83037373, 5.18970523}, // good
    {"good on each due day, twenty times", false, 11, 3, 28192, 36500.00000000, 5.18066529}, // good
    {"good on each due day, twenty times", false, 12, 3, 36500, 36500.00000000, 5.17166694}, // good
    {"good on each due day, twenty times", false, 13, 3, 36500, 36500.00000000, 5.16270998}, // good
    {"good on each due day, twenty times", false, 14, 3, 36500, 36500.00000000, 5.15379422}, // good
    {"good on each due day, twenty times", false, 15, 3, 36500, 36500.00000000, 5.14491947}, // good
    {"good on each due day, twenty times", false, 16, 3, 36500, 36500.00000000, 5.13608555}, // good
    {"good on each due day, twenty times", false, 17, 3, 36500, 36500.00000000, 5.12729226}, // good
    {"good on each due day, twenty times", false, 18, 3, 36500, 36500.00000000, 5.11853942}, // good
    {"good on each due day, twenty times", false, 19, 3, 36500, 36500.00000000, 5.10982685}, // good
};

} // namespace fsrs_reference
