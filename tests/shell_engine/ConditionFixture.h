// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The patient base that conditions and derivations are tried on, loaded fresh for every case,
// and one condition proved as written in a rule.
#include "EngineFixture.h"

namespace vornik::testing {

inline const char* kPatient = R"(Frame=Цель
  Parent:
  Диагноз: (грипп; ангина)
EndF
Frame=Пациент
  Parent:
  Температура(численный): ()
  Цвет: (красный; синий)
  Красный: (да; нет)
  Имя: ()
  Рост(лп): (низкий; высокий)
  *Настроение: (хорошее; плохое)
  *Погода: (ясно)
  Группа: (первая)
  Дата(дата): ()
EndF
Frame=Ребенок
  Parent: Пациент
  Игрушка: (мяч; кукла)
EndF
Frame=Животное
  Parent:
EndF
Frame=Собака
  Parent:
  Owner: животное
EndF
Frame=Кошка
  Parent:
  Owner: растение
EndF
)";

class ConditionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Load(kPatient);
        Context().FrameStack = {Cp("цель")};
        TLingvar l;
        l.Name = Cp("рост");
        l.Points = {0, 10, 20};
        l.Terms = {TValue{Cp("низкий"), {100, 50, 0}}, TValue{Cp("высокий"), {0, 50, 100}},
                   TValue{Cp("средний"), {0, 100, 100}}};
        state->KnowledgeBase.Lingvars.Add(std::make_unique<TLingvar>(l));
    }
    // Proves one condition as written in a rule (relation, subject, value, threshold).
    bool Prove(const std::string& rel, const std::string& subject, const std::string& value, int threshold = 100) {
        auto c = std::make_unique<TIf>();
        c->Relation = Cp(rel);
        c->Subject = Cp(subject);
        c->Value = Cp(value);
        c->Certainty = static_cast<std::uint8_t>(threshold);
        last_ = std::move(c);
        running = 100;
        return engine->ProveCondition(*last_, running);
    }
    void Fact(const std::string& frame, const std::string& slot, SlotType t, const std::string& value, int cert = 100) {
        state->FactBase.AddFact(Cp(frame), Cp(slot), t, Cp(value), static_cast<std::uint8_t>(cert), true);
    }
    std::unique_ptr<TIf> last_;
    int running = 100;
};

}  // namespace vornik::testing
