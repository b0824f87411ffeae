#pragma once
// Holds back the answer to the next drain the sound output asks the server for, so that a test
// can close the stream first and then hand the answer to its callback, as a busy machine may
// (an answer already read from the server when the stream closed). The callback must then find
// nothing to call.

namespace late_drain {

void arm();     // hold the next drain's answer
void disarm();  // pass every drain through again (a held answer is dropped)
bool held();    // an answer came and is held
void deliver(); // calls the held answer's callback with its own data, on this thread

} // namespace late_drain
