/*
 * Runs the test suites one after another and exits with 0 only if their failure counts total zero.
 */
#include "tests/wordbook/tests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (auto* run : {run_splitter_tests, run_phonetic_tests, run_catalogue_tests,
                      run_book_file_tests, run_review_book_tests})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
