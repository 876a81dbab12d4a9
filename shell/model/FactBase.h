#pragma once
// The fact base: established slot values with certainties, in fact frames ordered by last
// change. Every change is followed by SaveFacts, so the ".dtb" file mirrors it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/model/KBStruct.h"

namespace vornik {

struct ShellState;

class TBaseOfFacts {
public:
    explicit TBaseOfFacts(ShellState& state) : state_(state) {}

    TFrameList Facts;
    tcontext* Context = nullptr;

    void AddFactFrame(const std::string& frameName, const std::string& parentName);
    void AddFact(const std::string& frameName, const std::string& slotName, SlotType slotType,
                 const std::string& value, std::uint8_t certainty, bool replace);
    bool FindFact(std::string_view frameName, std::string_view slotName, std::uint8_t& minCertainty,
                  SlotType& slotType, std::string& value) const;
    // Writes the ".dtb" file of KBFileName safely; raises the run-time error when it cannot.
    void SaveFacts() const;
    // The file's text as SaveFacts writes it (cp1251, CR LF).
    std::string FactsText() const;
    // The fact viewer's lines: the frames of kind fkFact, laid out as in the file.
    std::vector<std::string> ViewerLines() const;
    void ClearFacts();

private:
    void AppendFrame(std::string& out, const TFrame& frame) const;

    ShellState& state_;
};

}  // namespace vornik
