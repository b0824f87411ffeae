#include "app/memory_trim.h"

#include <QFile>
#include <QTimer>

#include <malloc.h>
#include <sys/mman.h>

namespace {

// A read-only private mapping of a font file: "START-END r--p OFFSET DEV INODE PATH".
bool is_font_mapping(const QByteArray& line, quintptr& start, quintptr& end) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 6 || f[1] != "r--p")
        return false;
    const QByteArray path = f.mid(5).join(' ').toLower();
    static const char* const kinds[] = {".ttf", ".ttc", ".otf", ".otc", ".pfb"};
    bool font = false;
    for (const char* kind : kinds)
        font = font || path.endsWith(kind);
    if (!font)
        return false;
    const qsizetype dash = f[0].indexOf('-');
    bool ok_start = false, ok_end = false;
    start = quintptr(f[0].left(dash).toULongLong(&ok_start, 16));
    end = quintptr(f[0].mid(dash + 1).toULongLong(&ok_end, 16));
    return ok_start && ok_end && end > start;
}

} // namespace

void give_back_large_blocks_at_once() {
    // A fixed threshold: by default it rises to the largest block freed so far, and once a
    // text's copy of several megabytes was freed, the next ones came from the heap and stayed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

int release_unused_memory() {
    malloc_trim(0);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    int released = 0;
    // Every glyph of a Chinese meaning touches more of its font file; the pages touched once
    // would otherwise count for this process until it ends.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        quintptr start = 0, end = 0;
        if (is_font_mapping(line, start, end) &&
            madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
            ++released;
    }
    return released;
}

void release_unused_memory_every(QObject* owner, int interval_ms) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [] { release_unused_memory(); });
    timer->start(interval_ms);
}
