/*
 * Lends glyph locations and their lists out of class-wide pools and takes them back. Each kind has
 * a free pool and a loan list: taking an object moves its ownership from the free pool (or a new
 * allocation) into the loan list and hands out a raw pointer. Recharging moves loans back newest
 * first, down to a mark or to none. The pools sit in a function-local static made on first use.
 */
#include "render/CharLocation.h"

namespace engine {

namespace {

struct Pools {
    std::vector<std::unique_ptr<CharLocation>> instancePool;
    std::vector<std::unique_ptr<CharLocation::List>> vectorPool;
    std::vector<std::unique_ptr<CharLocation>> instanceLoan;
    std::vector<std::unique_ptr<CharLocation::List>> vectorLoan;
};

Pools& pools() {
    static Pools instance;
    return instance;
}

} // namespace

CharLocation* CharLocation::instanceFromPool(BitmapChar* bitmapChar) {
    Pools& p = pools();
    std::unique_ptr<CharLocation> location;
    if (p.instancePool.empty()) {
        location = std::make_unique<CharLocation>(bitmapChar);
    } else {
        location = std::move(p.instancePool.back());
        p.instancePool.pop_back();
        location->reset(bitmapChar);
    }
    CharLocation* result = location.get();
    p.instanceLoan.push_back(std::move(location));
    return result;
}

CharLocation::List* CharLocation::vectorFromPool() {
    Pools& p = pools();
    std::unique_ptr<List> list;
    if (p.vectorPool.empty()) {
        list = std::make_unique<List>();
    } else {
        list = std::move(p.vectorPool.back());
        p.vectorPool.pop_back();
        list->clear();
    }
    List* result = list.get();
    p.vectorLoan.push_back(std::move(list));
    return result;
}

void CharLocation::rechargePool() {
    rechargeTo(PoolMark{});
}

CharLocation::PoolMark CharLocation::poolMark() noexcept {
    const Pools& p = pools();
    return PoolMark{p.instanceLoan.size(), p.vectorLoan.size()};
}

void CharLocation::rechargeTo(PoolMark mark) {
    Pools& p = pools();
    // Loans are stacked, so popping down to the mark returns exactly what was lent after it: with
    // a mark of 3 and 5 lent, the last 2 go back. A mark above the current count, as after a full
    // recharge, returns nothing.
    while (p.instanceLoan.size() > mark.instances) {
        std::unique_ptr<CharLocation> location = std::move(p.instanceLoan.back());
        p.instanceLoan.pop_back();
        // A returned location points at no glyph; scale and position are kept until the next user
        // sets them.
        location->mChar = nullptr;
        p.instancePool.push_back(std::move(location));
    }
    while (p.vectorLoan.size() > mark.vectors) {
        std::unique_ptr<List> list = std::move(p.vectorLoan.back());
        p.vectorLoan.pop_back();
        list->clear();
        p.vectorPool.push_back(std::move(list));
    }
}

std::size_t CharLocation::instancePoolSize() noexcept {
    return pools().instancePool.size();
}
std::size_t CharLocation::vectorPoolSize() noexcept {
    return pools().vectorPool.size();
}

} // namespace engine
