#pragma once

#include <QString>

// Patient identification for an EDF+ file. One sex coding in both directions: 0 = male ("M"),
// 1 = female ("F"), anything else = not given ("X"); EDFReader reads it back the same way.
struct PatientInfo
{
    static constexpr int Male = 0;
    static constexpr int Female = 1;
    static constexpr int Unknown = -1;

    int sex = Unknown;
    int birthYear = 0; // 0 = unknown
    int birthMonth = 0;
    int birthDay = 0;
    QString name;
    QString equipment;
    QString patientCode;
    QString additional;
};
