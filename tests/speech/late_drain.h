#pragma once
// Holds back the answer to the drain that Qt Multimedia's PulseAudio sink asks for when its
// stream runs dry (the one drain it asks for with a callback and data: the sink itself), so that
// a test can end the stream first and then let the answer come, as a busy machine may. The
// answer is given only if its sink still exists; otherwise it is counted as coming too late.

namespace late_drain {

void arm();          // hold the next underrun drain's answer
void disarm();       // pass every drain through again (a held answer is dropped)
bool held();         // an answer is held
bool sink_deleted(); // the sink of the held answer was deleted
// Gives the held answer to its sink; false when the sink was deleted before it.
bool deliver();

} // namespace late_drain
