// The rock field: waves and the stream replayed from a seed, the contact
// rule, the ship's bounce, shots that push, split and destroy, the missile
// blast and the cull, on small pools without a device.
#include "BlasterList.h"
#include "ExplosionList.h"
#include "MissileList.h"
#include "ParticleSystem.h"
#include "PlayerShip.h"
#include "PowerUpList.h"
#include "RockField.h"

#include "dirty_heap.h"
#include "headless_device.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Replays one draw the way the field's code is expected to make it, as rand() modulo n, giving 0
// to n-1. The replays below depend on calling it in exactly the field's order, so each extra or
// missing call shifts every later value.
int R(int n) { return rand() % n; }

// Converts in single precision with a float pi and only then widens to double. The exact-equality
// checks on spark and fragment velocities depend on the angle being rounded this way before sin or
// cos is taken.
double Radians(int nDegrees) { return double(float(nDegrees) * 3.1415927f / 180.0f); }

// The differences are formed in float, squared and summed in double, then rounded back to float.
// For example, offsets (6, 8) give 10. The wave and stream replays use this to repeat the field's
// distance rejection test.
float Distance(float x1, float y1, float x2, float y2) {
    return float(std::sqrt(double(x1 - x2) * double(x1 - x2) + double(y1 - y2) * double(y1 - y2)));
}

// Counts only slots 0 to m_nCount-1 whose hit points are non-zero. A zero hit-point value is what
// marks a slot free, and the spare record past the last slot is never counted.
int LiveCount(const CRockField& field) {
    int n = 0;
    for (int i = 0; i < field.m_nCount; ++i) n += field.m_pRocks[i].m_nHitPoints != 0;
    return n;
}

// Everything a collision pass touches, small enough to read at a glance.
struct RockFixture : ::testing::Test {
    // The small pools keep the slot arithmetic readable: eight rocks, four shots and four
    // missiles. Two hundred explosions and two thousand particles leave room for a full missile
    // blast, which in the test below lights 150 sparks and 17 puffs.
    CRockField field{8};
    CPlayerShip ship;
    CBlasterList shots{4};
    CMissileList missiles{4};
    CPowerUpList powerUps{5};
    CExplosionList explosions{200};
    CParticleSystem sparks;

    // The particle system is created with no device, so sparks are only recorded and never drawn.
    RockFixture() { sparks.Create(2000, nullptr, 0xFFFFFFFF); }

    // A still rock written straight into slot i.
    SRock& Put(int i, float x, float y, float sx, float sy, float sz, int hitPoints) {
        SRock& rock = field.m_pRocks[i];
        rock = SRock{};
        rock.m_fX = x;
        rock.m_fY = y;
        rock.m_fZ = 250.0f;
        rock.m_fScaleX = sx;
        rock.m_fScaleY = sy;
        rock.m_fScaleZ = sz;
        rock.m_fMass = sx + sy + sz;
        rock.m_nHitPoints = hitPoints;
        return rock;
    }
    // Same scale on every axis: 0.2 gives scales 0.2, 0.2, 0.2 and mass 0.6.
    SRock& Put(int i, float x, float y, float scale, int hitPoints) {
        return Put(i, x, y, scale, scale, scale, hitPoints);
    }

    // Fills shot slot s at depth 250 with no z velocity and a life of 100. Tests read that life
    // afterwards: a hit sets it to 0, and a miss leaves it at 100.
    SBlasterShot& Shot(int s, float x, float y, float vx, float vy, int damage) {
        SBlasterShot& shot = shots.m_pShots[s];
        shot = SBlasterShot{x, y, 250.0f, vx, vy, 0.0f, 100, damage};
        return shot;
    }

    // Places a motionless missile at depth 250 with a life of 100, which drops to 0 when it
    // touches a rock.
    SMissile& Missile(int m, float x, float y, int damage) {
        SMissile& missile = missiles.m_pMissiles[m];
        missile = SMissile{x, y, 250.0f, 0.0f, 0.0f, 100, damage, 2.5f};
        return missile;
    }

    // In these tests CollideShots returns 1 when a shot destroyed a rock and 0 when it only
    // damaged one or hit nothing. CollideMissiles returns 1 when a missile touched a rock.
    int Shoot() { return field.CollideShots(&shots, &ship, &sparks, &powerUps, &explosions); }
    int Blast() { return field.CollideMissiles(&missiles, &ship, &sparks, &explosions); }

    // Counts active power-ups over every slot of the pool, whatever their position.
    int ActivePowerUps() {
        int n = 0;
        for (int i = 0; i < powerUps.m_nCount; ++i) n += powerUps.m_pPowerUps[i].m_bActive;
        return n;
    }
};

// ---------------------------------------------------------------- records

TEST(RockFieldRecords, EveryRecordStartsZeroedEvenOnReusedMemory) {
    // A dirty block of the same size, freed just before, is what the field's
    // allocation most likely receives.
    const int capacity = 64;
    // The freed block has room for capacity + 1 records, because the field keeps one spare record
    // after its slots. The loop checks that spare record as well.
    dirtyHeap(sizeof(SRock) * (capacity + 1));
    CRockField field(capacity);
    const SRock zero{};
    for (int i = 0; i <= capacity; ++i)
        EXPECT_EQ(0, std::memcmp(&zero, &field.m_pRocks[i], sizeof(SRock))) << "slot " << i;
    EXPECT_EQ(0, field.m_nStreamCounter);

    // Free slots count their cooldown down only while it is non-zero: a
    // zeroed free slot stays at zero.
    field.Update();
    EXPECT_EQ(0, field.m_pRocks[3].m_nHitCooldown);
}

TEST(RockFieldRecords, AddTakesLowestFreeSlotKeepsRotationAndFailsWhenFull) {
    // Three slots. Slot 1 is seeded with leftovers to show what Add resets and what it keeps.
    CRockField field(3);
    field.m_pRocks[1].m_fRotX = 40.0f;  // left by an earlier rock
    field.m_pRocks[1].m_nHitCooldown = 6;  // a bounced rock blasted away
    srand(5);
    // Slot 0 is the lowest free slot, since every hit point is zero, so the first rock lands
    // there. The checks at the end confirm its 40 hit points and its mass of 0.72.
    ASSERT_EQ(1, field.Add(1, 2, 250, 0.2f, 0.24f, 0.28f, 0.5f, -0.5f, 40));
    // Slot 1 is still free at this point, so the call has nothing to kill.
    field.Kill(1);  // nothing there: no effect
    // These two Adds fill slots 1 and 2, leaving no free slot for the next one.
    ASSERT_EQ(1, field.Add(3, 4, 250, 0.16f, 0.16f, 0.16f, 0, 0, 7));
    ASSERT_EQ(1, field.Add(5, 6, 250, 0.36f, 0.36f, 0.36f, 0, 0, 9));
    // Each Add makes exactly three rand() calls, one per spin, so three rocks use nine. The
    // reseeded sequence must reach the same tenth value.
    const int before = rand();
    srand(5);
    for (int i = 0; i < 9; ++i) rand();
    EXPECT_EQ(before, rand()) << "three spin draws per rock";

    // A full field refuses the rock and returns 0, and it leaves every slot untouched.
    EXPECT_EQ(0, field.Add(7, 8, 250, 0.2f, 0.2f, 0.2f, 0, 0, 5)) << "every slot live";
    EXPECT_EQ(40, field.m_pRocks[0].m_nHitPoints);
    EXPECT_FLOAT_EQ(0.2f + 0.24f + 0.28f, field.m_pRocks[0].m_fMass);
    EXPECT_EQ(40.0f, field.m_pRocks[1].m_fRotX) << "a new rock keeps the slot's rotation";
    EXPECT_EQ(0, field.m_pRocks[1].m_nHitCooldown) << "but can be hit at once";
    for (int i = 0; i < 3; ++i) {
        const SRock& rock = field.m_pRocks[i];
        // Spins are drawn as (1..9)/10, so each lies between 0.1 and 0.9. The tolerance absorbs
        // float rounding at the ends.
        for (float spin : {rock.m_fSpinX, rock.m_fSpinY, rock.m_fSpinZ}) {
            EXPECT_GE(spin, 0.1f - 1e-6f);
            EXPECT_LE(spin, 0.9f + 1e-6f);
        }
    }
    // Freeing slot 1 makes it the lowest free slot again, so the next Add reuses it; its x of 7
    // proves that.
    field.Kill(1);
    ASSERT_EQ(1, field.Add(7, 8, 250, 0.2f, 0.2f, 0.2f, 0, 0, 5));
    EXPECT_EQ(7.0f, field.m_pRocks[1].m_fX);
    field.Clear();
    EXPECT_EQ(0, LiveCount(field));

    // An index past the slots is refused: the spare record after them is not written.
    field.m_pRocks[3].m_nHitPoints = 9;
    field.Kill(3);
    EXPECT_EQ(9, field.m_pRocks[3].m_nHitPoints);
}

TEST(RockFieldRecords, UpdateMovesAndSpinsLiveRocksAndCountsEveryCooldownDown) {
    CRockField field(3);
    SRock& live = field.m_pRocks[0];
    // The values follow the record's order: position, rotation, scale, spin, velocity, mass,
    // cooldown, hit points. The live rock has velocity (0.5, -2), spins (0.1, 0.5, 0.9), cooldown
    // 3 and 40 hit points.
    live = SRock{1, 2, 250, 10, 20, 30, 0.2f, 0.2f, 0.2f, 0.1f, 0.5f, 0.9f, 0.5f, -2, 0.6f, 3, 40};
    SRock& freed = field.m_pRocks[1];
    // A free slot with zero hit points, yet it has velocity, spin and a cooldown of 2. Update must
    // use only the cooldown.
    freed = SRock{5, 5, 250, 0, 0, 0, 0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f, 1, 1, 0.6f, 2, 0};
    // One step: x becomes 1 + 0.5 = 1.5, y becomes 2 - 2 = 0, and each rotation gains its spin,
    // for example 10 + 0.1 = 10.1.
    field.Update();
    EXPECT_FLOAT_EQ(1.5f, live.m_fX);
    EXPECT_FLOAT_EQ(0.0f, live.m_fY);
    EXPECT_FLOAT_EQ(10.1f, live.m_fRotX);
    EXPECT_FLOAT_EQ(20.5f, live.m_fRotY);
    EXPECT_FLOAT_EQ(30.9f, live.m_fRotZ);
    EXPECT_EQ(2, live.m_nHitCooldown);
    EXPECT_EQ(5.0f, freed.m_fX) << "free slots do not move";
    EXPECT_EQ(0.0f, freed.m_fRotX);
    EXPECT_EQ(1, freed.m_nHitCooldown) << "but they count down";
    // After three steps the free slot's cooldown goes 2, 1, 0, 0 and the live rock's goes 3, 2, 1,
    // 0. Neither goes below zero.
    field.Update();
    field.Update();
    EXPECT_EQ(0, freed.m_nHitCooldown);
    EXPECT_EQ(0, live.m_nHitCooldown);
}

TEST(RockFieldRecords, DrawPlacesTheMeshFromEachLiveRockInRecordOrder) {
    CRockField field(4);  // no mesh loaded: Draw only places it
    // Slot 1 is live, with its nine placement floats numbered 1 to 9 in record order. Slot 3 is
    // free and holds negatives.
    field.m_pRocks[1] = SRock{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 10};
    field.m_pRocks[3] = SRock{-1, -2, -3, -4, -5, -6, -7, -8, -9, 0, 0, 0, 0, 0, 0, 0, 0};  // free
    // If the free slot were placed, its negative values would be left on the mesh. The check that
    // values 1 to 9 remain shows only slot 1 was placed.
    field.Draw();
    const CMeshObject& mesh = field.m_Mesh;
    const float placed[9] = {mesh.m_fX,    mesh.m_fY,     mesh.m_fZ,     mesh.m_fRotX,  mesh.m_fRotY,
                             mesh.m_fRotZ, mesh.m_fScaleX, mesh.m_fScaleY, mesh.m_fScaleZ};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(float(k + 1), placed[k]) << "placement float " << k;
}

TEST(RockFieldRecords, LoadsTheRockMeshFromTheRunDirectory) {
    // Load needs a real device and the mesh files in the run directory. The working directory is
    // switched there and put back afterwards.
    HeadlessDevice device;
    ASSERT_NE(nullptr, device.device());
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir(testenv::runDir().c_str()));
    CRockField field(2);
    // A successful load returns 1, keeps the device pointer and leaves both the first mesh and the
    // texture non-null.
    EXPECT_EQ(1, field.Load(device.device()));
    EXPECT_EQ(device.device(), field.m_pDevice);
    EXPECT_NE(nullptr, field.m_Mesh.m_pMesh[0]);
    EXPECT_NE(nullptr, field.m_Mesh.m_pTexture);
    ASSERT_EQ(0, chdir(previous));
}

// ---------------------------------------------------------------- waves

const float kScales[] = {0.16f, 0.2f, 0.24f, 0.28f, 0.32f, 0.36f};

// Compares exactly, which works because the field and this table both compute the same float
// quotients.
bool IsWaveScale(float s) {
    for (float k : kScales)
        if (s == k) return true;
    return false;
}

TEST(RockFieldWave, HundredRocksAwayFromTheShipWithTheirDrawsInOrder) {
    struct Case {
        unsigned seed;
        float shipX, shipY;
    };
    // Two seeds with the ship at the origin, and one with the ship off centre. That moves the
    // exclusion circle and changes how many redraws happen.
    for (const Case& c : {Case{1, 0, 0}, Case{77, 0, 0}, Case{2024, 420, -380}}) {
        SCOPED_TRACE(c.seed);
        // 120 slots, so a wave of 100 fits without being cut short.
        CRockField field(120);
        CPlayerShip ship;
        ship.m_fX = c.shipX;
        ship.m_fY = c.shipY;
        srand(c.seed);
        // A wave of 100 rocks, each at least 100 units from the ship.
        field.SpawnWave(&ship, 100.0f);
        const int after = rand();
        EXPECT_EQ(100, LiveCount(field));

        // The same wave drawn by hand: position until far enough, hit points,
        // scales z, y, x, then the three spins.
        srand(c.seed);
        // Rock i goes to slot i, because the field starts empty and each Add takes the lowest free
        // slot.
        for (int i = 0; i < 100; ++i) {
            SCOPED_TRACE(i);
            float x, y;
            do {
                // 500 - R(1000) spans -499 to 500. The pair is redrawn as a whole until it is at
                // least 100 units from the ship.
                x = float(500 - R(1000));
                y = float(500 - R(1000));
            } while (Distance(x, y, c.shipX, c.shipY) < 100.0f);
            // Hit points are 31 to 60.
            const int hp = 31 + R(30);
            // The scales are drawn in the order z, y, x, so the declaration order here matters.
            const float sz = float(4 + R(6)) / 25.0f, sy = float(4 + R(6)) / 25.0f,
                        sx = float(4 + R(6)) / 25.0f;
            const float spinX = float(R(9) + 1) / 10.0f, spinY = float(R(9) + 1) / 10.0f,
                        spinZ = float(R(9) + 1) / 10.0f;
            const SRock& rock = field.m_pRocks[i];
            ASSERT_EQ(x, rock.m_fX);
            ASSERT_EQ(y, rock.m_fY);
            ASSERT_EQ(250.0f, rock.m_fZ);
            ASSERT_EQ(hp, rock.m_nHitPoints);
            ASSERT_EQ(sx, rock.m_fScaleX);
            ASSERT_EQ(sy, rock.m_fScaleY);
            ASSERT_EQ(sz, rock.m_fScaleZ);
            ASSERT_EQ(spinX, rock.m_fSpinX);
            ASSERT_EQ(spinY, rock.m_fSpinY);
            ASSERT_EQ(spinZ, rock.m_fSpinZ);
            EXPECT_GE(Distance(rock.m_fX, rock.m_fY, c.shipX, c.shipY), 100.0f);
            EXPECT_GE(rock.m_nHitPoints, 31);
            EXPECT_LE(rock.m_nHitPoints, 60);
            EXPECT_TRUE(IsWaveScale(rock.m_fScaleX) && IsWaveScale(rock.m_fScaleY) &&
                        IsWaveScale(rock.m_fScaleZ));
            // Mass is the plain float sum of the three scales, compared exactly.
            EXPECT_EQ(rock.m_fScaleX + rock.m_fScaleY + rock.m_fScaleZ, rock.m_fMass);
            // A wave rock starts at rest; only streamed rocks move towards the ship.
            EXPECT_EQ(0.0f, rock.m_fVelX);
            EXPECT_EQ(0.0f, rock.m_fVelY);
        }
        EXPECT_EQ(after, rand()) << "no extra draws";
    }
}

TEST(RockFieldWave, SameSeedSameWave) {
    CRockField first(100), second(100);
    CPlayerShip ship;
    srand(31337);
    first.SpawnWave(&ship, 100.0f);
    // Without reseeding, the second wave continues the sequence, so its records must differ.
    second.SpawnWave(&ship, 100.0f);  // a different stretch of the sequence
    EXPECT_NE(0, std::memcmp(first.m_pRocks, second.m_pRocks, sizeof(SRock) * 100));
    // Clear frees every slot so that the reseeded wave fills them from slot 0 again.
    second.Clear();
    srand(31337);
    second.SpawnWave(&ship, 100.0f);
    // The comparison covers 101 records, so the spare record must match too.
    EXPECT_EQ(0, std::memcmp(first.m_pRocks, second.m_pRocks, sizeof(SRock) * 101));
}

TEST(RockFieldWave, EndsWhenNoPositionIsFarEnoughAndDropsThoseRocks) {
    CRockField field(100);
    CPlayerShip ship;
    srand(3);
    // Every drawn point lies within about 707 of the origin, less than 5000. The call still
    // returns, having placed no rocks.
    field.SpawnWave(&ship, 5000.0f);  // farther than any corner of the square
    EXPECT_EQ(0, LiveCount(field));
    // With the ship far outside the square every position is far enough.
    ship.m_fX = 6000.0f;
    field.SpawnWave(&ship, 5000.0f);
    EXPECT_EQ(100, LiveCount(field));
}

TEST(RockFieldWave, FullFieldDropsTheRest) {
    // Thirty slots: the wave fills them all and the remaining 70 rocks are not placed.
    CRockField field(30);
    CPlayerShip ship;
    srand(9);
    field.SpawnWave(&ship, 100.0f);
    EXPECT_EQ(30, LiveCount(field));
}

// ---------------------------------------------------------------- contact rule

TEST(RockFieldHitTest, StrictlyInsideMarginPlusRadiusInXAndYOnly) {
    // Scale 0.25 on every axis: the radius is exactly 12.5.
    struct Case {
        // Offsets from the rock's centre and the margin passed to HitTest. A contact is expected
        // only strictly inside radius plus margin. For example, (7.5, 10) is exactly 12.5 away and
        // misses, while (13.4, 18) is 22.45 away with margin 10 and hits.
        float dx, dy;
        int margin;
        int expected;
    };
    const Case cases[] = {
        {12.49f, 0, 0, 1}, {12.5f, 0, 0, 0},     {0, -12.49f, 0, 1},  {7.5f, 10.0f, 0, 0},
        {22.49f, 0, 10, 1}, {22.5f, 0, 10, 0},   {0, 22.5f, 10, 0},   {13.5f, 18.0f, 10, 0},
        {13.4f, 18.0f, 10, 1}, {13.49f, 0, 1, 1}, {13.5f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " margin " << c.margin);
        CRockField field(3);
        SRock& rock = field.m_pRocks[1];
        rock.m_fX = 100.0f;
        rock.m_fY = -50.0f;
        rock.m_fZ = 900.0f;  // z plays no part
        rock.m_fScaleX = rock.m_fScaleY = rock.m_fScaleZ = 0.25f;
        rock.m_nHitPoints = 3;
        // HitTest returns the slot index plus one, so slot 1 reports 2 and 0 means no rock.
        EXPECT_EQ(c.expected ? 2 : 0, field.HitTest(100.0f + c.dx, -50.0f + c.dy, c.margin));
    }
}

TEST_F(RockFixture, OverlappingRocksTheLowerSlotIsHit) {
    // Both rocks cover the point (1, 0). The scan finds slot 2 first and reports 3.
    Put(2, 0, 0, 0.36f, 40);
    Put(5, 3, 0, 0.36f, 40);
    EXPECT_EQ(3, field.HitTest(1.0f, 0.0f, 0));
    // Damage 10 takes the lower slot from 40 to 30. The return is 0 because nothing was destroyed,
    // and the shot's life still drops to 0.
    Shot(0, 1.0f, 0.0f, 0, 0, 10);
    EXPECT_EQ(0, Shoot());
    EXPECT_EQ(30, field.m_pRocks[2].m_nHitPoints);
    EXPECT_EQ(40, field.m_pRocks[5].m_nHitPoints) << "a shot hits one rock only";
    EXPECT_EQ(0, shots.m_pShots[0].m_nLife);
}

TEST_F(RockFixture, SkipsFreeAndCoolingRocks) {
    // Slot 0 is free and slot 1 is cooling down, so both are passed over even though all three
    // overlap at the origin.
    Put(0, 0, 0, 0.36f, 0);
    Put(1, 0, 0, 0.36f, 40).m_nHitCooldown = 1;
    Put(2, 0, 0, 0.36f, 40);
    EXPECT_EQ(3, field.HitTest(0, 0, 0));
}

// ---------------------------------------------------------------- ship contact

TEST_F(RockFixture, ShipBounceExchangesMomentumAndCostsShields) {
    // Each row sets up one contact. A 0.2 rock costs 2 shield points and loses 5 hit points, 40 to
    // 35. A 0.16 rock costs 1 and a 0.36 rock costs 3. A 0.08 fragment costs none. A rock's hit
    // points never go below 0, as in 5 to 0 and 3 to 0.
    struct Case {
        float scale;  // all three axes
        float rockVelX, rockVelY;
        float shipVelX, shipVelY;
        int hitPoints;
        int shieldLoss;
        int hitPointsAfter;
        int shields;  // before the contact
        int flash;    // the shield's flash after it
    };
    const Case cases[] = {
        // scale 0.2: mass 0.6, f just above 0.2
        {0.2f, 0, 0, 1, 0, 40, 2, 35, 100, 20},
        {0.2f, -0.5f, 0.25f, 1, -1, 40, 2, 35, 100, 20},
        {0.16f, 0.3f, 0, 0, 0.5f, 8, 1, 3, 100, 20},  // f just below 0.16: one shield point
        {0.24f, 0, 0, 2, 0, 5, 2, 0, 100, 20},        // 5 hit points: it leaves the field
        {0.36f, 0, 0, 0.5f, 0, 3, 3, 0, 100, 20},
        {0.08f, 0, 0, 0.5f, 0, 9, 0, 4, 100, 20},     // a small fragment costs nothing
        // The shield flashes before the loss: the hit that destroys the ship still shows.
        {0.36f, 0, 0, 0.5f, 0, 40, 3, 35, 2, 20},
        {0.36f, 0, 0, 0.5f, 0, 40, 3, 35, -1, 0},     // already destroyed: no flash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " rock vel " << c.rockVelX);
        field.Clear();
        ship.Reset();
        ship.m_nShields = c.shields;
        ship.m_fX = 40.0f;
        ship.m_fY = 10.0f;
        ship.m_fVelX = c.shipVelX;
        ship.m_fVelY = c.shipVelY;
        // The rock sits at (+6, +8) from the ship, 10 away, so the unit normal is (0.6, 0.8).
        SRock& rock = Put(3, 40.0f + 6.0f, 10.0f + 8.0f, c.scale, c.hitPoints);  // 10 away along (0.6, 0.8)
        rock.m_fVelX = c.rockVelX;
        rock.m_fVelY = c.rockVelY;
        // The ship's mass is taken as 1. The rock's mass is the sum of its three equal scales, 3 ×
        // scale.
        const float m1 = 1.0f, m2 = 3.0f * c.scale;
        const double momentumX = m1 * c.shipVelX + m2 * c.rockVelX;
        const double momentumY = m1 * c.shipVelY + m2 * c.rockVelY;

        field.CollideShip(&ship, &sparks);

        // The rock's velocity is reflected about the normal, v + n·u with u = -2(v·n), and then
        // gains the ship's momentum divided by the rock's mass.
        const float u = 2.0f * (-c.rockVelX * 0.6f - c.rockVelY * 0.8f);
        EXPECT_NEAR(c.rockVelX + 0.6f * u + m1 * c.shipVelX / m2, rock.m_fVelX, 1e-5);
        EXPECT_NEAR(c.rockVelY + 0.8f * u + m1 * c.shipVelY / m2, rock.m_fVelY, 1e-5);
        // The ship's new velocity reduces to m2 × rock velocity / m1: it takes the rock's old
        // momentum.
        EXPECT_NEAR(c.shipVelX + (m2 * c.rockVelX - m1 * c.shipVelX) / m1, ship.m_fVelX, 1e-5);
        EXPECT_NEAR(c.shipVelY + (m2 * c.rockVelY - m1 * c.shipVelY) / m1, ship.m_fVelY, 1e-5);
        // With the rock at rest, the ship ends at rest and the rock moves at shipVel / m2, so the
        // total momentum is unchanged.
        if (c.rockVelX == 0 && c.rockVelY == 0) {
            // A rock at rest takes exactly the ship's momentum.
            EXPECT_NEAR(momentumX, m2 * rock.m_fVelX + m1 * ship.m_fVelX, 1e-5);
            EXPECT_NEAR(momentumY, m2 * rock.m_fVelY + m1 * ship.m_fVelY, 1e-5);
        }
        EXPECT_EQ(c.shields - c.shieldLoss, ship.m_nShields);
        EXPECT_EQ(c.hitPointsAfter, rock.m_nHitPoints);
        // Every contact leaves the rock cooling down for 10 frames.
        EXPECT_EQ(10, rock.m_nHitCooldown);
        EXPECT_EQ(c.flash, ship.m_nShieldFlash);
        EXPECT_EQ(0, ship.m_nScore) << "a bounce scores nothing";
    }
}

TEST_F(RockFixture, ShipContactUsesMarginTenAndDrawsTwoSparks) {
    // At scale 0.25 the radius is 12.5, and the ship's margin of 10 gives a reach of 22.5, so x =
    // 22.5 is just outside.
    Put(0, 0, 0, 0.25f, 40);  // radius 12.5, reach 22.5 for the ship
    ship.m_fX = 22.5f;
    srand(4);
    field.CollideShip(&ship, &sparks);
    EXPECT_EQ(100, ship.m_nShields);
    const int next = rand();
    srand(4);
    // A miss makes no rand() calls, so the first value after reseeding is unchanged.
    EXPECT_EQ(rand(), next) << "no draws without a contact";

    ship.m_fX = 22.4f;
    srand(4);
    field.CollideShip(&ship, &sparks);
    // Inside the reach, a 0.25 rock costs 2 of the 100 shield points.
    EXPECT_EQ(98, ship.m_nShields);
    const int after = rand();
    srand(4);
    int life[2];
    float vx[2], vy[2];
    // Each of the two sparks draws its life (10 to 29), then an angle for the y velocity, then a
    // separate angle for the x velocity. Every spark sits at depth 245.
    for (int n = 0; n < 2; ++n) {
        life[n] = 10 + R(20);
        vy[n] = float(std::sin(Radians(R(360))));
        vx[n] = float(std::cos(Radians(R(360))));
    }
    EXPECT_EQ(after, rand());
    for (int n = 0; n < 2; ++n) {
        const SParticle& p = sparks.m_pParticles[n];
        EXPECT_EQ(life[n], p.m_nLife);
        EXPECT_EQ(vx[n], p.m_fVelX);
        EXPECT_EQ(vy[n], p.m_fVelY);
        EXPECT_EQ(245.0f, p.m_fZ);
    }
}

TEST_F(RockFixture, ShipOnTheRocksCentreStaysFinite) {
    // The ship sits exactly on the rock's centre, so there is no offset to take a normal from. The
    // bounce uses the ship's direction of flight instead, or +x when the ship is at rest.
    struct Case {
        float shipVelX, shipVelY;
        float rockVelX, rockVelY;
        float normalX, normalY;  // the direction the bounce takes
    };
    const Case cases[] = {
        {0, 2, 0.3f, -0.5f, 0, 1},    // along the ship's flight
        {-3, 0, 0.5f, 0.5f, -1, 0},
        {0, 0, 0.5f, -0.25f, 1, 0},   // a ship at rest: +x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shipVelX << "," << c.shipVelY);
        field.Clear();
        ship.Reset();
        ship.m_fX = 12.0f;
        ship.m_fY = -7.0f;
        ship.m_fVelX = c.shipVelX;
        ship.m_fVelY = c.shipVelY;
        SRock& rock = Put(0, 12.0f, -7.0f, 0.2f, 40);
        rock.m_fVelX = c.rockVelX;
        rock.m_fVelY = c.rockVelY;
        field.CollideShip(&ship, &sparks);
        // The zero-length offset must not be divided by: every velocity has to stay finite.
        for (float v : {rock.m_fVelX, rock.m_fVelY, ship.m_fVelX, ship.m_fVelY}) EXPECT_TRUE(std::isfinite(v));
        const float m2 = rock.m_fMass;
        const float u = 2.0f * (-c.rockVelX * c.normalX - c.rockVelY * c.normalY);
        EXPECT_NEAR(c.rockVelX + c.normalX * u + c.shipVelX / m2, rock.m_fVelX, 1e-5);
        EXPECT_NEAR(c.rockVelY + c.normalY * u + c.shipVelY / m2, rock.m_fVelY, 1e-5);
        // The ship's mass is 1, so its new velocity is the rock's mass times the rock's old
        // velocity.
        EXPECT_NEAR(m2 * c.rockVelX, ship.m_fVelX, 1e-5);
        EXPECT_NEAR(m2 * c.rockVelY, ship.m_fVelY, 1e-5);
    }
}

TEST_F(RockFixture, BouncedRockIsOutOfReachForTenFramesButNotOfABlast) {
    // The rock is 15 units from a ship at the origin, inside its reach with the ship's margin, and
    // the ship moves along +x.
    Put(0, 15, 0, 0.2f, 40);
    ship.m_fVelX = 1.0f;
    field.CollideShip(&ship, &sparks);
    ASSERT_EQ(10, field.m_pRocks[0].m_nHitCooldown);
    ship.m_fX = 500.0f;  // out of the way
    const float x = field.m_pRocks[0].m_fX;
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        const SRock& rock = field.m_pRocks[0];
        // Each frame a shot and a missile sit on the rock's centre. Neither may touch it while the
        // cooldown runs, and Update counts it down from 10 to 0.
        Shot(0, rock.m_fX, rock.m_fY, 0, 0, 100);
        EXPECT_EQ(0, Shoot());
        EXPECT_EQ(100, shots.m_pShots[0].m_nLife) << "the shot flies on";
        Missile(0, rock.m_fX, rock.m_fY, 100);
        EXPECT_EQ(0, Blast());
        field.Update();
    }
    EXPECT_NE(x, field.m_pRocks[0].m_fX) << "it drifted off with the ship's momentum";
    // After ten Updates the cooldown is 0, and HitTest reports slot 0 as 1.
    EXPECT_EQ(1, field.HitTest(field.m_pRocks[0].m_fX, field.m_pRocks[0].m_fY, 0)) << "tenth frame";

    // Cooling down again, a blast at a rock nearby still reaches it.
    field.m_pRocks[0].m_nHitCooldown = 10;
    // Rock 1 is 40 units from the cooling rock 0, within the blast. The missile touches rock 1,
    // and the blast destroys both without leaving fragments.
    Put(1, field.m_pRocks[0].m_fX + 40.0f, field.m_pRocks[0].m_fY, 0.2f, 40);
    Missile(0, field.m_pRocks[1].m_fX, field.m_pRocks[1].m_fY, 100);
    EXPECT_EQ(1, Blast());
    EXPECT_EQ(0, LiveCount(field));
}

// ---------------------------------------------------------------- shots

// The draws of one destroying shot up to the power-up roll: 8 sparks of five
// draws, 3 explosions of three.
const int kDrawsBeforePowerUpRoll = 8 * 5 + 3 * 3;

// Tries seeds from 1 upwards, skipping the 49 draws, until R(30) == 0 gives the outcome wanted.
// The destroy test can then cover both outcomes.
unsigned SeedWithPowerUpRoll(bool wanted) {
    for (unsigned seed = 1;; ++seed) {
        srand(seed);
        for (int i = 0; i < kDrawsBeforePowerUpRoll; ++i) rand();
        if ((R(30) == 0) == wanted) return seed;
    }
}

TEST_F(RockFixture, DestroyedLargeRockSplitsIntoFourLowestFreeSlots) {
    for (bool powerUp : {false, true}) {
        SCOPED_TRACE(powerUp ? "with a power-up" : "without");
        field.Clear();
        powerUps.Clear();
        ship.Reset();
        ship.m_nScore = 10;
        // Slots 0, 2 and 6 hold bystanders far from the shot, leaving slots 1, 3, 5 and 7 free.
        Put(0, 300, 300, 0.2f, 40);
        Put(2, 300, 300, 0.2f, 40);
        // Scales 0.36, 0.32, 0.28: f = 0.32 (just above), so 25 f is worth 8.
        Put(4, -20, 30, 0.36f, 0.32f, 0.28f, 6);
        Put(6, 300, 300, 0.2f, 40);
        // The shot lands 3 left and 2 above the rock's centre, well inside its radius. Its damage
        // of 6 takes the rock's 6 hit points to zero.
        Shot(1, -20 + 3, 30 - 2, 3.0f, -1.5f, 6);
        const unsigned seed = SeedWithPowerUpRoll(powerUp);
        srand(seed);
        EXPECT_EQ(1, Shoot());
        const int after = rand();

        // The fragments' draws, replayed.
        srand(seed);
        for (int i = 0; i < kDrawsBeforePowerUpRoll; ++i) rand();
        int type = -1;
        // The power-up roll comes before the fragments. On a 0 roll, one more draw picks type 0 or
        // 1.
        if (R(30) == 0) type = R(2);
        // The fragments take the lowest free slots: 1 and 3, then 4, freed by the destroyed rock
        // itself, then 5. Slot 7 stays free.
        const int slots[4] = {1, 3, 4, 5};
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            // Each fragment draws an angle and divisor for its y velocity, then another angle and
            // divisor for x, and then its three spins. The divisors run from 5 to 9, so speeds are
            // at most 0.2 per axis.
            const int a = R(360), p = 5 + R(5), b = R(360), q = 5 + R(5);
            const float spinX = float(R(9) + 1) / 10.0f, spinY = float(R(9) + 1) / 10.0f,
                        spinZ = float(R(9) + 1) / 10.0f;
            const SRock& f = field.m_pRocks[slots[n]];
            EXPECT_EQ(8, f.m_nHitPoints);
            EXPECT_EQ(-20.0f, f.m_fX);
            EXPECT_EQ(30.0f, f.m_fY);
            EXPECT_EQ(250.0f, f.m_fZ);
            // Each fragment has half the parent's scales, (0.18, 0.16, 0.14), and all four start
            // at the parent's position.
            EXPECT_EQ(0.18f, f.m_fScaleX);
            EXPECT_EQ(0.16f, f.m_fScaleY);
            EXPECT_EQ(0.14f, f.m_fScaleZ);
            EXPECT_EQ(float(std::sin(Radians(a)) / p), f.m_fVelY);
            EXPECT_EQ(float(std::cos(Radians(b)) / q), f.m_fVelX);
            EXPECT_EQ(spinX, f.m_fSpinX);
            EXPECT_EQ(spinY, f.m_fSpinY);
            EXPECT_EQ(spinZ, f.m_fSpinZ);
            EXPECT_EQ(0, f.m_nHitCooldown);
        }
        EXPECT_EQ(after, rand());
        EXPECT_EQ(0, field.m_pRocks[7].m_nHitPoints);
        EXPECT_EQ(7, LiveCount(field)) << "three bystanders and four fragments in eight slots";
        // The score goes from 10 to 18: the same 8 points the fragments get as hit points.
        EXPECT_EQ(18, ship.m_nScore);
        EXPECT_EQ(0, shots.m_pShots[1].m_nLife);

        EXPECT_EQ(powerUp ? 1 : 0, ActivePowerUps());
        if (powerUp) {
            // The power-up takes the first slot of its pool and appears at the destroyed rock's
            // position.
            const SPowerUp& p = powerUps.m_pPowerUps[0];
            EXPECT_EQ(type, p.m_nType);
            EXPECT_EQ(-20.0f, p.m_fX);
            EXPECT_EQ(30.0f, p.m_fY);
        }
    }
}

TEST_F(RockFixture, SizeFactorDecidesScoreSplitAndFragmentHitPoints) {
    struct Case {
        float scale;  // all three axes
        int score;
        bool splits;
        int fragmentHitPoints;
    };
    // Each row: uniform scale, the points the destroyed rock scores, and whether it splits.
    // Fragments get the same number as hit points and half the scale. A 0.16 rock still splits
    // into 0.08 fragments, while a 0.14 rock, and anything smaller, does not.
    const Case cases[] = {
        {0.16f, 3, true, 3},  // just below 0.16 in single precision: 3, not 4
        {0.2f, 5, true, 5},
        {0.24f, 5, true, 5},  // just below 0.24
        {0.32f, 7, true, 7},
        {0.36f, 9, true, 9},
        {0.18f, 4, true, 4},  // a fragment of a 0.36 rock splits once more
        {0.14f, 3, false, 0}, // a fragment of a 0.28 rock does not
        {0.08f, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        field.Clear();
        ship.m_nScore = 0;
        // One hit point against damage 6 destroys the rock every time.
        Put(0, 50, 50, c.scale, 1);
        Shot(0, 50, 50, 0, 0, 6);
        EXPECT_EQ(1, Shoot());
        EXPECT_EQ(c.score, ship.m_nScore);
        EXPECT_EQ(c.splits ? 4 : 0, LiveCount(field));
        if (!c.splits) {
            // Damage beyond the rock's hit points must leave exactly 0, because a negative value
            // would read as a live rock.
            EXPECT_EQ(0, field.m_pRocks[0].m_nHitPoints) << "a free slot, not one below 0";
        }
        // After Clear the four fragments fill slots 0 to 3, so checking the first LiveCount slots
        // covers all of them.
        for (int i = 0; i < LiveCount(field); ++i) {
            EXPECT_EQ(c.fragmentHitPoints, field.m_pRocks[i].m_nHitPoints);
            EXPECT_EQ(c.scale / 2.0f, field.m_pRocks[i].m_fScaleX);
        }
    }
}

TEST_F(RockFixture, ShotThatDoesNotDestroyPushesAndDamages) {
    SRock& rock = Put(3, 0, 0, 0.2f, 40);
    // The shot hits 2 units off the rock's centre along both axes, and its damage of 15 leaves 25
    // of 40 hit points.
    Shot(2, 2, 2, 3.0f, -1.5f, 15);
    srand(8);
    EXPECT_EQ(0, Shoot());
    const int after = rand();
    srand(8);
    for (int i = 0; i < kDrawsBeforePowerUpRoll; ++i) rand();
    // A shot that does not destroy makes the 49 spark and puff draws and no power-up roll.
    EXPECT_EQ(after, rand()) << "sparks and explosions only";
    EXPECT_EQ(25, rock.m_nHitPoints);
    // The push is the shot's velocity times 0.01 divided by the rock's mass: 3 × 0.01 / 0.6 = 0.05
    // along x.
    EXPECT_FLOAT_EQ(3.0f * 0.01f / 0.6f, rock.m_fVelX);
    EXPECT_FLOAT_EQ(-1.5f * 0.01f / 0.6f, rock.m_fVelY);
    EXPECT_EQ(0, shots.m_pShots[2].m_nLife);
    EXPECT_EQ(0, ship.m_nScore);
    int live = 0;
    for (int i = 0; i < explosions.m_nCount; ++i) live += explosions.m_pExplosions[i].m_bActive;
    EXPECT_EQ(3, live);
    // After the sparks, each puff draws its offsets for z, then y, then x.
    srand(8);
    // Skips the forty spark draws. Each of the three puffs then draws z, y and x offsets of 0 to
    // 5, shifted to -3 to +2 around the shot's position, not the rock's.
    for (int i = 0; i < 8 * 5; ++i) rand();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int dz = R(6), dy = R(6), dx = R(6);
        const SExplosion& e = explosions.m_pExplosions[i];
        EXPECT_EQ(2.0f + float(dx - 3), e.m_fX);
        EXPECT_EQ(2.0f + float(dy - 3), e.m_fY);
        EXPECT_EQ(250.0f + float(dz - 3), e.m_fZ);
        EXPECT_EQ(0.3f, e.m_fSizeX);
        EXPECT_EQ(D3DCOLOR(D3DXCOLOR(1, 1, 1, 0.3f)), e.m_Colour);
    }
}

TEST_F(RockFixture, DeadShotsHitNothing) {
    Put(0, 0, 0, 0.36f, 5);
    // Life 0 marks the shot dead. It must neither damage the rock nor make any rand() calls.
    Shot(0, 0, 0, 0, 0, 50).m_nLife = 0;
    srand(2);
    EXPECT_EQ(0, Shoot());
    EXPECT_EQ(5, field.m_pRocks[0].m_nHitPoints);
    const int after = rand();
    srand(2);
    EXPECT_EQ(after, rand());
}

TEST_F(RockFixture, FullFieldKeepsOnlyTheFirstFragmentInTheRocksOwnSlot) {
    // Every one of the eight slots is live, spaced 40 apart away from the target.
    for (int i = 0; i < field.m_nCount; ++i) Put(i, 200.0f + i * 40, 0, 0.2f, 40);
    // Overwrites slot 5 with a one-hit-point 0.36 rock. When it is destroyed, its own slot is the
    // only one free.
    Put(5, 0, 0, 0.36f, 1);
    Shot(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(1, Shoot());
    EXPECT_EQ(8, LiveCount(field));
    // The one fragment kept has half of 0.36 as its scale and 9 hit points. The other three are
    // dropped.
    EXPECT_EQ(0.18f, field.m_pRocks[5].m_fScaleX);
    EXPECT_EQ(9, field.m_pRocks[5].m_nHitPoints);
}

// ---------------------------------------------------------------- missiles

TEST_F(RockFixture, BlastClearsEveryRockWithinSixtyAndNoneBeyond) {
    struct Placed {
        float dx, dy;
        bool destroyed;
    };
    // Offsets from the missile. Slot 0 is what the missile touches. A rock counts only strictly
    // within 60: (36, 47.9) is 59.92 away, and (36, 48) is exactly 60.
    const Placed placed[] = {
        {1, 0, true},     // the one the missile touches
        {30, 0, true},   {0, -59.5f, true}, {36, 47.9f, true},  // 59.92
        {60, 0, false},  {0, 60, false},    {36, 48, false},    // exactly 60
        {-61, 0, false},
    };
    const float mx = -100.0f, my = 40.0f;
    int expectedScore = 0;
    for (int i = 0; i < 8; ++i) {
        Put(i, mx + placed[i].dx, my + placed[i].dy, 0.2f, 40);
        // Each destroyed 0.2 rock scores 5, so four rocks give 20.
        if (placed[i].destroyed) expectedScore += 5;
    }
    // Rock 2 is still cooling down. Only a missile's first touch checks the cooldown; the blast
    // does not.
    field.m_pRocks[2].m_nHitCooldown = 4;  // cooling down: the blast still reaches it
    Missile(2, mx, my, 100);
    EXPECT_EQ(1, Blast());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(placed[i].destroyed ? 0 : 40, field.m_pRocks[i].m_nHitPoints) << "rock " << i;
    EXPECT_EQ(expectedScore, ship.m_nScore);
    EXPECT_EQ(0, missiles.m_pMissiles[2].m_nLife);
    EXPECT_EQ(0, ActivePowerUps()) << "a blast leaves no power-ups";
    // Four untouched rocks remain live. The destroyed ones leave free slots and no fragments.
    EXPECT_EQ(4, LiveCount(field)) << "and splits nothing";

    // A second missile in the same place touches nothing now.
    Missile(3, mx, my, 100);
    // The rocks that remain are 60 or more away, out of the missile's touch, so it keeps its life
    // of 100.
    EXPECT_EQ(0, Blast());
    EXPECT_EQ(100, missiles.m_pMissiles[3].m_nLife);
    EXPECT_EQ(expectedScore, ship.m_nScore);
}

TEST_F(RockFixture, BlastDrawsInItsOrder) {
    Put(0, 0, 0, 0.16f, 40);
    // Both rocks lie within the blast. The 0.16 rock scores 3 and the 0.36 rock scores 9.
    Put(1, 20, 0, 0.36f, 40);
    Missile(0, 0, 0, 10);
    srand(21);
    EXPECT_EQ(1, Blast());
    const int after = rand();
    EXPECT_EQ(3 + 9, ship.m_nScore);

    // The missile's own fifty sparks, replayed.
    srand(21);
    for (int n = 0; n < 50; ++n) {
        SCOPED_TRACE(n);
        // Each missile spark draws its life (10 to 49), an angle and a speed step 0 to 4 for y,
        // then another angle and step for x. Each step is a fifth of a unit.
        const int life = 10 + R(40);
        const int a = R(360), m = R(5), b = R(360), k = R(5);
        const SParticle& p = sparks.m_pParticles[n];
        EXPECT_EQ(life, p.m_nLife);
        EXPECT_EQ(float(m * std::sin(Radians(a)) / 5.0), p.m_fVelY);
        EXPECT_EQ(float(k * std::cos(Radians(b)) / 5.0), p.m_fVelX);
        EXPECT_EQ(245.0f, p.m_fZ);
    }
    struct Puff {
        float size, alpha, z, y, x;
    };
    std::vector<Puff> puffs;
    // Then fifteen puffs. Each draws size (0.1 to 0.5), alpha (0.1 to 1.0), depth 235 to 264, then
    // y and x from -20 to 19.
    for (int n = 0; n < 15; ++n) {
        const float s = float(1 + R(5)) / 10.0f, alpha = float(1 + R(10)) / 10.0f;
        const float z = float(235 + R(30));
        const float y = float(R(40) - 20);
        const float x = float(R(40) - 20);
        puffs.push_back({s, alpha, z, y, x});
    }
    // Each destroyed rock makes fifty sparks of five draws each, which are skipped here unchecked.
    // It also makes one puff with size, depth 240 to 249 plus 10, alpha 0.4, and the rock's own
    // position.
    for (int rock = 0; rock < 2; ++rock) {
        for (int i = 0; i < 50 * 5; ++i) rand();
        const float s = float(1 + R(5)) / 10.0f;
        const float z = 250.0f + float(R(20) - 10);
        puffs.push_back({s, 0.4f, z, 0, rock == 0 ? 0.0f : 20.0f});
    }
    EXPECT_EQ(after, rand());
    for (size_t n = 0; n < puffs.size(); ++n) {
        SCOPED_TRACE(n);
        const SExplosion& e = explosions.m_pExplosions[n];
        EXPECT_EQ(puffs[n].size, e.m_fSizeX);
        EXPECT_EQ(puffs[n].size, e.m_fSizeY);
        EXPECT_EQ(puffs[n].z, e.m_fZ);
        EXPECT_EQ(puffs[n].x, e.m_fX);
        EXPECT_EQ(puffs[n].y, e.m_fY);
        EXPECT_EQ(D3DCOLOR(D3DXCOLOR(1, 1, 1, puffs[n].alpha)), e.m_Colour);
    }
    // 150 live sparks: fifty for the missile and fifty for each of the two rocks.
    EXPECT_EQ(150, [&] {
        int n = 0;
        for (int i = 0; i < sparks.m_nCount; ++i) n += sparks.m_pParticles[i].m_nLife != 0;
        return n;
    }());
}

TEST_F(RockFixture, DeadMissilesTouchNothing) {
    Put(0, 0, 0, 0.36f, 40);
    // A missile with life 0 must leave the rock at full hit points.
    Missile(0, 0, 0, 10).m_nLife = 0;
    EXPECT_EQ(0, Blast());
    EXPECT_EQ(40, field.m_pRocks[0].m_nHitPoints);
}

// ---------------------------------------------------------------- stream and cull

TEST(RockFieldStream, OneRockPerIntervalShorterEachWave) {
    struct Case {
        int wave;
        int period;
    };
    // Stream's interval is 75 minus the wave number, so wave 1 streams every 75 frames and wave 5
    // every 71.
    for (const Case& c : {Case{1, 75}, Case{2, 74}, Case{5, 71}}) {
        SCOPED_TRACE(c.wave);
        CRockField field(20);
        CPlayerShip ship;
        ship.m_fX = 250.0f;
        ship.m_fY = -90.0f;
        srand(11);
        std::vector<int> frames;
        for (int frame = 1; frame <= 3 * c.period; ++frame) {
            const int before = LiveCount(field);
            // Called once per frame. The frames where a rock appears must be exact multiples of
            // the interval.
            field.Stream(&ship, 75, c.wave, 350);
            if (LiveCount(field) != before) frames.push_back(frame);
        }
        EXPECT_EQ(75 - c.wave, field.m_nStreamInterval);
        EXPECT_EQ((std::vector<int>{c.period, 2 * c.period, 3 * c.period}), frames);
        for (int i = 0; i < 3; ++i) {
            const SRock& rock = field.m_pRocks[i];
            const float d = Distance(rock.m_fX, rock.m_fY, ship.m_fX, ship.m_fY);
            // The square has a half-side of 350 around the ship, so a kept point is at least 350
            // away and at most about 495, the square's corner.
            EXPECT_GE(d, 350.0f);
            EXPECT_LT(d, 495.1f);
            // The velocity is the unit vector from the rock towards the ship.
            EXPECT_NEAR(-(rock.m_fX - ship.m_fX) / d, rock.m_fVelX, 1e-6);
            EXPECT_NEAR(-(rock.m_fY - ship.m_fY) / d, rock.m_fVelY, 1e-6);
            EXPECT_NEAR(1.0, std::hypot(rock.m_fVelX, rock.m_fVelY), 1e-5);
            EXPECT_EQ(250.0f, rock.m_fZ);
            EXPECT_GE(rock.m_nHitPoints, 31);
            EXPECT_LE(rock.m_nHitPoints, 60);
            EXPECT_TRUE(IsWaveScale(rock.m_fScaleX) && IsWaveScale(rock.m_fScaleY) &&
                        IsWaveScale(rock.m_fScaleZ));
        }
    }
}

TEST(RockFieldStream, StreamedRockDrawsInOrder) {
    struct Case {
        unsigned seed;
        int radius;
    };
    // Seed 2 with radius 1 draws offsets (1, 0) first: a point exactly at the
    // radius, which is taken.
    for (const Case& c : {Case{606, 350}, Case{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", radius " << c.radius);
        CRockField field(4);
        CPlayerShip ship;
        ship.m_fX = -30.0f;
        ship.m_fY = 12.0f;
        // With wave 1 the interval is 74, so presetting the counter to 74 makes this single call
        // stream a rock and return the counter to 0.
        field.m_nStreamCounter = 74;
        srand(c.seed);
        field.Stream(&ship, 75, 1, c.radius);
        const int after = rand();
        srand(c.seed);
        float px, py;
        do {
            // Offsets run from +radius down to -radius + 1. The pair is redrawn until it is at
            // least radius away, and equality is accepted.
            px = float(c.radius - R(2 * c.radius)) + ship.m_fX;
            py = float(c.radius - R(2 * c.radius)) + ship.m_fY;
        } while (Distance(px, py, ship.m_fX, ship.m_fY) < float(c.radius));
        const int hp = 31 + R(30);
        const float sz = float(4 + R(6)) / 25.0f, sy = float(4 + R(6)) / 25.0f, sx = float(4 + R(6)) / 25.0f;
        // The three spin draws come last. Only their count is checked here.
        for (int i = 0; i < 3; ++i) rand();
        EXPECT_EQ(after, rand());
        const SRock& rock = field.m_pRocks[0];
        EXPECT_EQ(px, rock.m_fX);
        EXPECT_EQ(py, rock.m_fY);
        EXPECT_EQ(hp, rock.m_nHitPoints);
        EXPECT_EQ(sx, rock.m_fScaleX);
        EXPECT_EQ(sy, rock.m_fScaleY);
        EXPECT_EQ(sz, rock.m_fScaleZ);
        EXPECT_EQ(0, field.m_nStreamCounter);
        if (c.radius == 1) {
            // The offset (1, 0) puts the rock at (-29, 12). Its unit velocity towards the ship is
            // (-1, 0).
            EXPECT_EQ(-29.0f, rock.m_fX);
            EXPECT_EQ(12.0f, rock.m_fY);
            EXPECT_EQ(-1.0f, rock.m_fVelX);
            EXPECT_EQ(0.0f, rock.m_fVelY);
        }
    }
}

TEST(RockFieldStream, CullsRocksBeyondTwiceTheRadius) {
    struct Case {
        float dx, dy;
        bool kept;
    };
    const Case cases[] = {
        {699.5f, 0, true}, {700, 0, true},   {0, -700, true},  {420, 560, true},  // 700 exactly
        {700.5f, 0, false}, {0, 701, false}, {-421, 560, false},
    };
    CRockField field(8);
    CPlayerShip ship;
    ship.m_fX = 1000.0f;
    ship.m_fY = -200.0f;
    for (int i = 0; i < 7; ++i) {
        SRock& rock = field.m_pRocks[i];
        rock.m_fX = ship.m_fX + cases[i].dx;
        rock.m_fY = ship.m_fY + cases[i].dy;
        rock.m_fScaleX = rock.m_fScaleY = rock.m_fScaleZ = 0.2f;
        rock.m_nHitPoints = 40;
    }
    srand(1);
    // The interval is 1000 - 1 = 999 and the counter starts at 0, so this call only culls. It
    // makes no rand() calls and scores nothing.
    field.Stream(&ship, 1000, 1, 350);  // far from the next streamed rock
    const int after = rand();
    srand(1);
    EXPECT_EQ(after, rand()) << "the cull draws nothing";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cases[i].kept ? 40 : 0, field.m_pRocks[i].m_nHitPoints) << i;
    EXPECT_EQ(0, ship.m_nScore);
}

TEST(RockFieldStream, ZeroRadiusStreamsNothing) {
    CRockField field(4);
    CPlayerShip ship;
    // Radius 0 and wave 0 give an interval of 0. No rock is placed and the counter stays at 0.
    field.Stream(&ship, 0, 0, 0);  // the interval is reached at once
    EXPECT_EQ(0, LiveCount(field));
    EXPECT_EQ(0, field.m_nStreamCounter);
}

}  // namespace
