#pragma once

#include <QString>

namespace quil {

// The two memory figures of the About box: the virtual address space in use (KB), and its
// growth since the box was last filled (the first time, 0).
struct AboutFigures {
    QString inUse;
    QString growth;
};

// Fills the figures from a reading; the reference reading is kept for the life of the process.
AboutFigures FillAboutFigures(long inUseKb);
AboutFigures FillAboutFigures();

} // namespace quil
