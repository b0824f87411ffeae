#pragma once
// Entry points of the word-book test classes, run one after another by main().

int run_splitter_tests(int argc, char** argv);
int run_phonetic_tests(int argc, char** argv);
int run_catalogue_tests(int argc, char** argv);
int run_book_file_tests(int argc, char** argv);
int run_review_book_tests(int argc, char** argv);
