/*
 * Defines twelve fixed code lists as constants of an anonymous namespace, gives access to each by
 * reference, and gathers pointers to all of them in allLists. Being dynamically initialised
 * globals of one translation unit, they are built in the order they are defined here, before main.
 * GetSleeperKindText looks up sleeper texts by a linear search.
 */
#include "calclib/aprinfo/jointcodes.h"

namespace {

// A new vector is returned on each call, so defects1, defects2 and defects3 are three separate
// objects with equal contents. Their accessors return distinct references, and allLists holds
// three distinct pointers.
VCodeList PresenceList()
{
    return {{0, L"Дефект отсутствует"}, {1, L"Дефект присутствует"}};
}

// Definition order inside this file is the start-up build order.
const VCodeList ballastSplash = {
    {0, L"Отсутствие выплеска"},
    {1, L"Длина выплеска менее 10 м"},
    {-1, L"Длина выплеска равна или более 10 м"},
};

// The first text starts with the Latin K (U+004B), as it is stored in existing files.
const VCodeList fasteningKinds = {
    {1, L"K2"},          {2, L"БП"},        {3, L"ЖБ"},       {4, L"ЖБР"},       {5, L"ЖБР-65"},
    {6, L"ЖБР-65Ш"},     {7, L"АРС"},       {8, L"Пандрол-350"}, {9, L"Д2"},    {10, L"Д4"},
    {11, L"КД"},         {12, L"КПП"},      {13, L"ФОССЛО"},  {14, L"ДО"},       {15, L"КБ"},
    {16, L"ЖБРшд"},      {17, L"СМ-1"},     {18, L"ЖБР-65ПШМ"}, {19, L"ЖБР-65ПШ"}, {20, L"КБ краб"},
    {21, L"СБ-3"},
};

// Codes 0 to 3 rise with the severity of the damage.
const VCodeList fishPlateDefects = {
    {0, L"Дефект отсутствует"},
    {1, L"Надрыв или трещина одной накладки"},
    {2, L"Надрыв или трещина 2-х накладок"},
    {3, L"Излом хотя бы одной накладки"},
};

// Codes run from 1 to 17. GetSleeperKindText gives its fallback text for 0, 18 or any other code.
const VCodeList sleeperKinds = {
    {1, L"ЖБ (до 96)"},
    {2, L"ЖБ"},
    {3, L"Дерев."},
    {4, L"Дерев. сост."},
    {5, L"Метал."},
    {6, L"Брусья м/д"},
    {7, L"Брусья м/жб"},
    {8, L"Метал. поперечины"},
    {9, L"Брусья п. дерев."},
    {10, L"Брусья п. дерев. клееные"},
    {11, L"Плиты и блоки жб для пути"},
    {12, L"Плиты безбал. мост. полотна"},
    {13, L"Плиты жб стрел."},
    {14, L"Брусья п. жб"},
    {15, L"Шпалы жб пж."},
    {16, L"Комб. решётка"},
    {17, L"ЖБ (до 2005)"},
};

const VCodeList defects1 = PresenceList();
const VCodeList defects2 = PresenceList();

// The display order is -1, 1, 0, 2, not code order, so a code is found by searching the list, not
// by using it as an index.
const VCodeList jointKinds = {
    {-1, L"Не определено"},
    {1, L"Изолирующий"},
    {0, L"Болтовой"},
    {2, L"Сварной"},
};

const VCodeList ballast = {
    {1, L"В нормативных параметрах"},
    {2, L"Недостаточное количество балласта"},
    {3, L"Избыточное количество балласта"},
};

// Code 4 has an en dash (U+2013) after the 6.
const VCodeList bolts = {
    {1, L"Наличие всех болтов"},
    {2, L"Отсутствие 1 болта на конце рельса при 4-х дырных накладках"},
    {3, L"Отсутствие 2-х болтов на конце рельса при 6 дырных накладках"},
    {4, L"6\u2013дырные накладки: Отсутствие 3-х болтов на конце рельса"},
    {5, L"4-х дырные накладки: Отсутствие 2-х болтов на конце рельса"},
};

// "Не определено" (-1) comes first, as it does in jointKinds.
const VCodeList fishPlateKinds = {
    {-1, L"Не определено"},
    {1, L"Шестидырная"},
    {2, L"Четырехдырная"},
};

const VCodeList turnedSleepers = {
    {0, L"Отсутствие развернутых шпал"},
    {1, L"Наличие развернутых шпал"},
};

// Defined after turnedSleepers, so it is the twelfth list built. allLists names the lists in this
// same order.
const VCodeList defects3 = PresenceList();

// Defined last, with its entries in definition order, which keeps the header's promise that
// AllJointCodeLists follows build order. Reordering the lists above means reordering this too.
const std::vector<const VCodeList*> allLists = {
    &ballastSplash, &fasteningKinds, &fishPlateDefects, &sleeperKinds, &defects1, &defects2,
    &jointKinds,    &ballast,        &bolts,            &fishPlateKinds, &turnedSleepers, &defects3,
};

} // namespace

// Each accessor returns a reference to a file-scope constant, which lives for the whole program.
const VCodeList& JointKindList() { return jointKinds; }
const VCodeList& FishPlateKindList() { return fishPlateKinds; }
const VCodeList& FishPlateDefectList() { return fishPlateDefects; }
const VCodeList& BoltList() { return bolts; }
const VCodeList& SleeperKindList() { return sleeperKinds; }
const VCodeList& TurnedSleeperList() { return turnedSleepers; }
const VCodeList& BallastList() { return ballast; }
const VCodeList& BallastSplashList() { return ballastSplash; }
const VCodeList& FasteningKindList() { return fasteningKinds; }
const VCodeList& JointDefectList1() { return defects1; }
const VCodeList& JointDefectList2() { return defects2; }
const VCodeList& JointDefectList3() { return defects3; }
const std::vector<const VCodeList*>& AllJointCodeLists() { return allLists; }

// Linear scan over the 17 entries; the codes are unique, so at most one entry can match. Code 3
// gives "Дерев.", and code 0 gives the fallback.
std::wstring GetSleeperKindText(int32_t code)
{
    for (const auto& entry : sleeperKinds)
        if (entry.code == code)
            return entry.text;
    return L"Некорректное значение";
}
