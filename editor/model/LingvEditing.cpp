// SPDX-License-Identifier: GPL-3.0-or-later
// CurrentTerm, when set by these operations, is always a term of CurrentLingv at
// CurrentTermNumber.
#include "editor/model/LingvEditing.h"

#include <utility>

namespace brenmar {

// The variable starts with Step 0 and no Points and its term with no Grades, so one grade per
// scale point holds from the start.
Ref<TLingv> AddLingv(EditorState& state) {
    auto v = std::make_shared<TLingv>();
    state.Lingvars.push_back(v);
    state.CurrentLingv = v;
    auto t = std::make_shared<tvalue>();
    v->Terms.push_back(t);
    state.CurrentTerm = t;
    state.CurrentTermNumber = 1;
    return v;
}

Ref<tvalue> AddTerm(EditorState& state, std::string name) {
    if (!state.CurrentLingv) return nullptr;
    auto t = std::make_shared<tvalue>();
    t->Name = std::move(name);
    state.CurrentLingv->Terms.push_back(t);
    state.CurrentTerm = t;
    // Taken after the push, so the size is the new term's own place: added to two terms, it gets
    // 3.
    state.CurrentTermNumber = static_cast<int>(state.CurrentLingv->Terms.size());
    return t;
}

Ref<tvalue> StartTermsOver(EditorState& state) {
    if (!state.CurrentLingv) return nullptr;
    // Name, Step and Points stay. The old CurrentTerm outlives the clearing through its own
    // reference until replaced below.
    state.CurrentLingv->Terms.clear();
    auto t = std::make_shared<tvalue>();
    state.CurrentLingv->Terms.push_back(t);
    state.CurrentTerm = t;
    state.CurrentTermNumber = 1;
    return t;
}

}  // namespace brenmar
