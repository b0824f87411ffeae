#pragma once
// A window that runs all day keeps its memory flat: what it no longer uses goes back to the
// system now and then.

#include <QObject>

// Blocks of a long text (its copies for a reading, a paste, a file read) go back to the system
// as soon as they are freed, instead of staying in the allocator's heap until the next trim.
// Call once, before the application object exists.
void give_back_large_blocks_at_once();

// Gives back the free pages of the allocator's heaps, and drops this process's hold on the
// pages of the font files it has mapped (they stay in the system's cache, and come back at
// the next glyph drawn from them). Returns the font mappings let go of.
int release_unused_memory();

// Calls release_unused_memory() every interval_ms while `owner` lives.
void release_unused_memory_every(QObject* owner, int interval_ms);
