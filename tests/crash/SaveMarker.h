#pragma once

// Shared through a mapped file between the saver and the test: which save the saver was in
// when it was killed, and how many saves of each file it finished.

#include <QtGlobal>

namespace crash {

struct SaveMarker {
    volatile quint32 phase;    // 0 between saves, else 1 + the FileKind being saved
    volatile quint32 saves[3]; // saves finished, per FileKind
};

} // namespace crash
