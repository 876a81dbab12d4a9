// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the linguistic variable windows do to the variables: a variable made, terms added and
// started over. Each leaves the variable or term it made current, with CurrentTermNumber its
// place from 1, so the membership function editor draws on it at once.
#include <string>

#include "editor/model/Model.h"

namespace brenmar {

// Appends a variable with one blank term; the variable, its term and term number 1 become
// current. The new variable.
Ref<TLingv> AddLingv(EditorState& state);

// Appends a term of that name to CurrentLingv and makes it current. Null, and nothing changes,
// without a current variable.
Ref<tvalue> AddTerm(EditorState& state, std::string name);

// Replaces the terms of CurrentLingv by one blank term, current with number 1. Null, and
// nothing changes, without a current variable.
Ref<tvalue> StartTermsOver(EditorState& state);

}  // namespace brenmar
