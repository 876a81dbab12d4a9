// SPDX-License-Identifier: GPL-3.0-or-later
// Trees are printed depth first; the depth is kept on an explicit stack, so a chain of nested
// proofs as deep as the engine allows prints without deep recursion.
#include "shell/console/Explanations.h"

#include <utility>

#include "common/cp1251.h"

using namespace common::literals;

namespace vornik::console {

std::vector<std::string> HowLines(const std::vector<THowTree>& trees) {
    std::vector<std::string> lines;
    lines.push_back("Как получено решение"_cp);
    if (trees.empty()) {
        lines.push_back("В последнем поиске решений нет"_cp);
        return lines;
    }
    for (const THowTree& t : trees) {
        std::vector<std::pair<const THowNode*, std::size_t>> todo{{&t.Root, 0}};
        while (!todo.empty()) {
            const auto [node, depth] = todo.back();
            todo.pop_back();
            lines.push_back(std::string(2 * depth, ' ') + node->Text);
            for (auto c = node->Children.rbegin(); c != node->Children.rend(); ++c) todo.push_back({&*c, depth + 1});
        }
    }
    return lines;
}

}  // namespace vornik::console
