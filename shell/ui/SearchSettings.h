// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Параметры поиска": the step budget of the searches of this session.
class QWidget;

namespace vornik {
class TEngine;
}

namespace vornik::ui {

// Shows the dialog (modal) over parent; "OK" sets engine.MaxInferenceSteps (0: by the size of
// the knowledge base). True when confirmed.
bool EditSearchSettings(QWidget* parent, TEngine& engine);

}  // namespace vornik::ui
