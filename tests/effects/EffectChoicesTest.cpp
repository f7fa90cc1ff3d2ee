/*
 * Pins the text values and display names of the effect choices and source modes, together with
 * their order. One helper takes each table through the round trip from case to raw value and back,
 * so renaming, reordering or adding a choice fails here until the expected lists follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/Costume.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"
#include "engine/SourceMode.h"

namespace tavorix {
namespace {

// Every raw value turns back into its case, the listing follows the table, and neither a
// display name nor any other text is taken for a raw value.
template <class Table>
void expectTable(const Table& table, const std::vector<std::string>& raws,
                 const std::vector<std::string>& names) {
    const auto all = table.all();
    // Guards the indexing below; names is not checked, so it must be as long as raws. A failure
    // leaves only this helper, and the remaining tables are still tested.
    ASSERT_EQ(all.size(), raws.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(table.raw(all[i]), raws[i]);
        EXPECT_EQ(table.name(all[i]), names[i]);
        EXPECT_EQ(table.fromRaw(raws[i]), all[i]);
        // The source modes use the same text for both, and there the name rightly finds its case.
        if (names[i] != raws[i]) {
            EXPECT_FALSE(table.fromRaw(names[i])) << names[i];
        }
    }
    EXPECT_FALSE(table.fromRaw(""));
    // Nothing is trimmed: "armor" followed by a space matches no costume.
    EXPECT_FALSE(table.fromRaw(raws[0] + " "));
}

TEST(EffectChoicesTest, TablesRoundTripInDeclarationOrder) {
    expectTable(costumeTable, {"armor", "clown", "robot", "astronaut", "hero", "fox"},
                {"Páncélos hős", "Bohóc", "Robot", "Űrhajós", "Szuperhős", "Róka"});
    expectTable(walkerTable, {"dog", "bear", "mouse", "car"},
                {"Kutya", "Medve", "Nagy fülű egér", "Autó"});
    expectTable(vanishTable, {"wiper", "burn", "dust", "pixels", "melt"},
                {"Ablaktörlő", "Elégés", "Porrá válás", "Pixelekre esés", "Elolvadás"});
    expectTable(lookTable, {"cartoon", "neon", "fire", "lightning", "clones", "fireworks"},
                {"Rajzfilm", "Neon körvonal", "Lángaura", "Villámaura", "Klónok", "Tűzijáték"});
    expectTable(sourceModeTable, {"live", "loop"}, {"live", "loop"});
}

TEST(EffectChoicesTest, RawValuesAreCaseSensitive) {
    EXPECT_FALSE(costumeTable.fromRaw("Armor"));
    EXPECT_FALSE(lookTable.fromRaw("FIRE"));
    // "fire" is also the start of "fireworks", so a lookup by prefix could confuse the two.
    EXPECT_EQ(lookTable.fromRaw("fire"), Look::fire);
    EXPECT_EQ(lookTable.fromRaw("fireworks"), Look::fireworks);
}

}  // namespace
}  // namespace tavorix
