#include "model/KoParSetSelect.h"

void KoSelectPointsIn(Ko_ParSet& set, const KoSelectBox& box, KoSelectMode mode, KoSelectWhole whole)
{
    KoSelectPointsWhere(set, box, mode, whole, [](float, float) { return true; }, [](const Ko_Par&) {});
}
