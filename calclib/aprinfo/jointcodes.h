#pragma once

// Code lists describing a rail joint and its surroundings: kind of joint,
// fish plates, sleepers, ballast, fastenings and defects. Each list keeps its
// entries in display order (not sorted by code); the lists are built once
// before main() and never change.

#include <cstdint>
#include <string>
#include <vector>

struct VCodeEntry
{
    int32_t code;
    std::wstring text;
};

using VCodeList = std::vector<VCodeEntry>;

const VCodeList& JointKindList();
const VCodeList& FishPlateKindList();
const VCodeList& FishPlateDefectList();
const VCodeList& BoltList();
const VCodeList& SleeperKindList();
const VCodeList& TurnedSleeperList();
const VCodeList& BallastList();
const VCodeList& BallastSplashList();
const VCodeList& FasteningKindList();
// Three further defect kinds of a joint, each present or absent.
const VCodeList& JointDefectList1();
const VCodeList& JointDefectList2();
const VCodeList& JointDefectList3();

// All twelve lists in the order they are built at start-up.
const std::vector<const VCodeList*>& AllJointCodeLists();

// Text of a sleeper kind code; "Некорректное значение" for an unknown code.
std::wstring GetSleeperKindText(int32_t code);
