#pragma once

// The options dialog's places, in the design's twips: its pages' and frames' margins, and
// the smallest size of a control.

#include "platform/TwipsScale.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace dialogs {

// Margins of a tab's page: the design's places are relative to the tab control, whose
// strip of tabs takes the first 360 twips.
inline void SetPageMargins(QVBoxLayout* page, const platform::TwipsScale& scale) {
    page->setContentsMargins(scale.ToPixelsX(360), scale.ToPixelsY(360), scale.ToPixelsX(390),
                             scale.ToPixelsY(285));
    page->setSpacing(0);
}

// A frame's contents stand 240 twips in from its left edge.
inline void SetFrameMargins(QVBoxLayout* frame, const platform::TwipsScale& scale) {
    frame->setContentsMargins(scale.ToPixelsX(240), scale.ToPixelsY(120), scale.ToPixelsX(240),
                              scale.ToPixelsY(120));
    frame->setSpacing(0);
}

// A control that stands further in than the others of its frame.
inline void AddIndented(QVBoxLayout* layout, QWidget* control, int indentTwips,
                        const platform::TwipsScale& scale) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(scale.ToPixelsX(indentTwips), 0, 0, 0);
    row->addWidget(control, 0, Qt::AlignLeft);
    row->addStretch(1);
    layout->addLayout(row);
}

inline void SetDesignMinimum(QWidget* control, int widthTwips, int heightTwips,
                             const platform::TwipsScale& scale) {
    control->setMinimumSize(
        scale.ToPixels(QSize(widthTwips, heightTwips)).expandedTo(control->sizeHint()));
}

} // namespace dialogs
