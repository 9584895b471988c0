/*
 * Holds the fixed measurements of the five target faces and hands out the one for a given kind.
 * The values are positional, so they must follow the field order of FaceGeometry, and many
 * neighbours are plain numbers or flags that could be swapped without a compile error. The radii
 * run from the largest to the smallest in equal steps within each face.
 */
#include "faces/face_geometry.h"

namespace korvex {

// All five tables are built on the first call, whichever kind is asked for, and live until the
// program ends, so callers may keep the reference. Later calls only choose one.
const FaceGeometry& FaceGeometry::of(FaceKind kind) {
    // The radii fall by 16, from 155.5 to 11.5. The later 59.5 repeats the seventh radius, so the
    // two must change together. The two number lists leave out 7.
    static const FaceGeometry airPistol{
        FaceKind::airPistol,
        "AirPistolTargetPainter",
        204,
        1.25,
        1,
        {155.5, 139.5, 123.5, 107.5, 91.5, 75.5, 59.5, 43.5, 27.5, 11.5},
        5.0,
        59.5,
        {1, 2, 3, 4, 5, 6},
        {8, 9, 10},
        false,
        0.2,
        1,
        8,
        7,
        true,
        0.5,
        false,
        4.5,
        false};
    // The radii fall by 5 down to 0.5, and 30.5 repeats the fourth. The number lists leave out 4.
    static const FaceGeometry airRifle{FaceKind::airRifle,
                                       "AirRifleTargetPainter",
                                       96,
                                       2,
                                       1,
                                       {45.5, 40.5, 35.5, 30.5, 25.5, 20.5, 15.5, 10.5, 5.5, 0.5},
                                       0.0,
                                       30.5,
                                       {1, 2, 3},
                                       {5, 6, 7, 8, 9, 10},
                                       true,
                                       0.2,
                                       1,
                                       8,
                                       4,
                                       true,
                                       0.5,
                                       false,
                                       4.5,
                                       false};
    // The radii fall by 16, but 112.4 matches none of them: it lies between 122.4 and 106.4. Here
    // the two number lists cover 1 to 10 without a gap.
    static const FaceGeometry rifle50m{
        FaceKind::rifle50m,
        "Rifle50mTargetPainter",
        300,
        1.8,
        1,
        {154.4, 138.4, 122.4, 106.4, 90.4, 74.4, 58.4, 42.4, 26.4, 10.4},
        5.0,
        112.4,
        {1, 2, 3},
        {4, 5, 6, 7, 8, 9, 10},
        false,
        0.15,
        1,
        8,
        4,
        true,
        0.4,
        false,
        5.6,
        false};
    // The name string says StandardPistol although the kind is precisionPistol, so one cannot be
    // derived from the other. The radii fall by 50, and 200 repeats the seventh.
    static const FaceGeometry precisionPistol{FaceKind::precisionPistol,
                                              "StandardPistolTargetPainter",
                                              522.5,
                                              1,
                                              1,
                                              {500, 450, 400, 350, 300, 250, 200, 150, 100, 50},
                                              25,
                                              200,
                                              {1, 2, 3, 4, 5, 6},
                                              {8, 9, 10},
                                              false,
                                              0.2,
                                              1,
                                              9,
                                              7,
                                              true,
                                              0.3,
                                              false,
                                              5.6,
                                              false};
    // This face has six radii, 80 apart, where the others have ten, so code that walks them must
    // use the list's own size. Its first number list is empty, and 500 repeats the largest radius.
    static const FaceGeometry rapidFire{FaceKind::rapidFire,
                                        "RapidFirePistolTargetPainter",
                                        550,
                                        0.9,
                                        5,
                                        {500, 420, 340, 260, 180, 100},
                                        50,
                                        500,
                                        {},
                                        {6, 7, 8, 9, 10},
                                        false,
                                        0.3,
                                        5,
                                        9,
                                        5,
                                        false,
                                        0.35,
                                        true,
                                        5.6,
                                        true};
    // Without a default label, compilers can warn when a new kind has no case here.
    switch (kind) {
        case FaceKind::airPistol:
            return airPistol;
        case FaceKind::airRifle:
            return airRifle;
        case FaceKind::rifle50m:
            return rifle50m;
        case FaceKind::precisionPistol:
            return precisionPistol;
        case FaceKind::rapidFire:
            return rapidFire;
    }
    // Reached only by a value outside the listed kinds, which then gets the precision pistol face
    // instead of undefined behaviour.
    return precisionPistol;
}

}  // namespace korvex
