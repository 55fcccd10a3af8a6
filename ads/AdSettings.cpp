/*
 * Copies the service key, unit identifiers and test flag from the program settings.
 */
#include "ads/AdSettings.h"

#include "storage/Settings.h"

AdSettings adSettingsFrom(const Settings& settings) {
    AdSettings a;
    a.serviceKey = settings.ad_service_key;
    a.rewardUnitId = settings.reward_unit_id;
    a.interUnitId = settings.inter_unit_id;
    a.isTest = settings.ad_test;
    return a;
}
