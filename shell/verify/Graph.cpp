// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing with Graphviz: the graph is built node by node in cgraph, laid out by dot and
// rendered into memory; every Graphviz object lives inside one call.
#include "shell/verify/Graph.h"

#include <gvc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"

using namespace common::literals;

namespace vornik::verify {

namespace {

// Graphviz takes plain char pointers even for text it only reads, hence the cast. It must not be
// used for a buffer that a call writes to.
char* C(const char* s) { return const_cast<char*>(s); }

// Sets one attribute of a graph, node or edge. agsafeset first declares the attribute with an
// empty default when the graph does not know it yet, and it keeps its own copy of the value, so a
// temporary string may be passed.
void Set(void* object, const char* name, const std::string& value) {
    agsafeset(object, C(name), C(value.c_str()), C(""));
}

}  // namespace

namespace {

// The seeds and what lies within two arrows of them, at most limit nodes, nearest first.
std::vector<int> Around(const DependencyGraph& g, const std::function<bool(const GraphNode&)>& seed, std::size_t limit) {
    const int total = static_cast<int>(g.Nodes.size());
    std::vector<std::vector<int>> near(static_cast<std::size_t>(total));
    for (const GraphEdge& e : g.Edges) {
        // Each arrow is entered at both ends, so the search below spreads to suppliers and users
        // alike.
        near[static_cast<std::size_t>(e.From)].push_back(e.To);
        near[static_cast<std::size_t>(e.To)].push_back(e.From);
    }
    // A depth of -1 marks a node not reached yet. The result doubles as the queue of the search,
    // which is why it comes out nearest first.
    std::vector<int> depth(static_cast<std::size_t>(total), -1), out;
    for (int v = 0; v < total; ++v) {
        if (seed(g.Nodes[static_cast<std::size_t>(v)])) {
            depth[static_cast<std::size_t>(v)] = 0;
            out.push_back(v);
        }
    }
    for (std::size_t q = 0; q < out.size() && out.size() < limit; ++q) {
        const int v = out[q];
        // Nodes at depth 2 are kept but not spread from. From a rule as seed, its slots get depth
        // 1 and the other rules on those slots depth 2.
        if (depth[static_cast<std::size_t>(v)] >= 2) continue;
        for (int w : near[static_cast<std::size_t>(v)]) {
            if (depth[static_cast<std::size_t>(w)] >= 0) continue;
            depth[static_cast<std::size_t>(w)] = depth[static_cast<std::size_t>(v)] + 1;
            out.push_back(w);
            if (out.size() >= limit) break;
        }
    }
    return out;
}

}  // namespace

std::vector<int> NodesAround(const DependencyGraph& g, const Finding& f, std::size_t limit) {
    std::unordered_set<std::string> rules(f.Rules.begin(), f.Rules.end());
    if (!f.Rule.empty()) rules.insert(f.Rule);
    // The text must be built as Checker::Run builds the label of a key, frame and slot joined by a
    // point or the slot alone, since nodes are matched by label.
    const std::string slot = f.Slot.empty() ? std::string() : (f.Frame.empty() ? f.Slot : f.Frame + "." + f.Slot);
    return Around(
        g, [&](const GraphNode& n) { return (n.IsRule && rules.count(n.Rule)) || (!n.IsRule && !slot.empty() && n.Label == slot); },
        limit);
}

std::vector<int> NodesAroundGoals(const DependencyGraph& g, std::size_t limit) {
    return Around(g, [](const GraphNode& n) { return n.Goal; }, limit);
}

std::vector<int> NodesToDraw(const Result& r, const Finding* selected) {
    if (r.Rules <= kLargestDrawn) {
        std::vector<int> all(r.Graph.Nodes.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        return all;
    }
    // Findings are sorted by line, so the first one is the one nearest the top of the knowledge
    // file.
    if (!selected && !r.Findings.empty()) selected = &r.Findings.front();
    if (!selected) return NodesAroundGoals(r.Graph);
    return NodesAround(r.Graph, *selected);
}

// One Graphviz context for the whole run: its text-measuring plugin keeps the last font it
// measured past the end of a context, so a second context would measure with freed memory.
static GVC_t* SharedContext() {
    static GVC_t* const context = gvContext();
    return context;
}

std::string DrawGraph(const DependencyGraph& g, const std::vector<int>& nodes, std::string_view format) {
    GVC_t* gvc = SharedContext();
    if (!gvc) throw common::RunTimeError("Не удалось начать работу с Graphviz"_cp);
    struct Context {
        GVC_t* gvc;
        Agraph_t* graph = nullptr;
        bool laidOut = false;
        // Runs on every way out, a raised error included. The layout hangs on the graph, so it is
        // freed before the graph is closed.
        ~Context() {
            if (graph && laidOut) gvFreeLayout(gvc, graph);
            if (graph) agclose(graph);
        }
    } ctx{gvc};
    ctx.graph = agopen(C("dependencies"), Agdirected, nullptr);
    Agraph_t* graph = ctx.graph;
    Set(graph, "rankdir", "LR");
    Set(graph, "fontname", "DejaVu Sans");
    // These are defaults for all nodes and edges; a later Set on one node, as for fillcolor,
    // overrides them for that node alone.
    agattr(graph, AGNODE, C("fontname"), C("DejaVu Sans"));
    agattr(graph, AGNODE, C("fontsize"), C("11"));
    agattr(graph, AGNODE, C("style"), C("filled"));
    agattr(graph, AGNODE, C("fillcolor"), C("white"));
    agattr(graph, AGEDGE, C("fontname"), C("DejaVu Sans"));
    agattr(graph, AGEDGE, C("fontsize"), C("9"));

    std::unordered_map<int, Agnode_t*> made;
    for (int v : nodes) {
        const GraphNode& n = g.Nodes[static_cast<std::size_t>(v)];
        // The position in the graph makes the name unique, so two rules with the same number stay
        // two boxes: rule node 5 is "r5", key node 12 is "s12".
        const std::string id = (n.IsRule ? "r" : "s") + std::to_string(v);
        Agnode_t* node = agnode(graph, C(id.c_str()), 1);
        made[v] = node;
        Set(node, "label", common::Cp1251ToUtf8(n.Label));
        Set(node, "shape", n.IsRule ? "box" : "ellipse");
        std::string fill = n.IsRule ? "#fff8dc" : "#eef4ff";
        if (n.Goal) {
            Set(node, "peripheries", "2");
            Set(node, "penwidth", "2");
            fill = "#a6d8f4";
        }
        // From here a later mark wins over an earlier one: a goal that is also a dead end is
        // orange, and one in a cycle is red, but the double outline of a goal remains.
        if (n.Unreachable) fill = "#dddddd";
        if (n.DeadEnd) fill = "#f7c77a";
        if (n.InCycle) {
            fill = "#f4a6a6";
            Set(node, "color", "#c00000");
            Set(node, "penwidth", "2");
        }
        Set(node, "fillcolor", fill);
    }
    for (const GraphEdge& e : g.Edges) {
        auto a = made.find(e.From), b = made.find(e.To);
        // An arrow is drawn only when both its ends were chosen; looking the ends up with find
        // keeps nodes outside the choice out of the picture.
        if (a == made.end() || b == made.end()) continue;
        Agedge_t* edge = agedge(graph, a->second, b->second, nullptr, 1);
        if (e.Go) {
            Set(edge, "style", "dashed");
            Set(edge, "label", "go");
        } else if (g.Nodes[static_cast<std::size_t>(e.From)].InCycle && g.Nodes[static_cast<std::size_t>(e.To)].InCycle) {
            Set(edge, "color", "#c00000");
        }
    }
    if (gvLayout(gvc, graph, "dot") != 0) throw common::RunTimeError("Graphviz не смог расположить граф зависимостей"_cp);
    // Set only after a successful layout, so that the destructor does not free a layout that was
    // not made.
    ctx.laidOut = true;
    char* data = nullptr;
    unsigned int length = 0;
    // A string_view need not end in a zero byte, which the C call below relies on.
    const std::string kind(format);
    if (gvRenderData(gvc, graph, kind.c_str(), &data, &length) != 0 || !data)
        throw common::RunTimeError("Graphviz не смог нарисовать граф зависимостей в формате "_cp + kind);
    // The length is passed because PNG data contains zero bytes. The copy is taken before Graphviz
    // frees its buffer.
    std::string out(data, length);
    gvFreeRenderData(data);
    return out;
}

void WriteGraph(const DependencyGraph& g, const std::vector<int>& nodes, const std::string& fileName) {
    // The length test comes first: for a name shorter than four characters the subtraction would
    // wrap and substr would throw.
    const bool png = fileName.size() >= 4 && common::AnsiSameText(std::string_view(fileName).substr(fileName.size() - 4), ".png");
    // The drawing is finished in memory before the write starts, so a failure in Graphviz leaves
    // an existing file as it was.
    common::WriteFileSafely(fileName, DrawGraph(g, nodes, png ? "png" : "svg"));
}

}  // namespace vornik::verify
