#include "model/Records.h"

#include <gtest/gtest.h>

using namespace vexa;

TEST(Records, DefaultsOfNewRecords) {
    const Chain chain;
    EXPECT_EQ(chain.loadedOptions.size(), 1u);
    EXPECT_EQ(chain.loadedOptions.front(), nullptr);
    EXPECT_EQ(chain.quotes.size(), 1u);
    EXPECT_EQ(chain.expirations.size(), 1u);
    EXPECT_TRUE(chain.expirations.front().isNull());
    ExpirationDate e;
    EXPECT_EQ(e.fechas.size(), 1u);
    e.init();
    EXPECT_TRUE(e.fechas.empty());
    const Preference p;
    EXPECT_TRUE(p.background);
    EXPECT_DOUBLE_EQ(p.priceWidth, 2.0);
    EXPECT_DOUBLE_EQ(p.maxLapse, 0.0);
    const Option o;
    EXPECT_DOUBLE_EQ(o.tempVar[0], 0.0);
    EXPECT_EQ(o.count, 0);
}

TEST(Records, FirstStartPreferences) {
    Preference p;
    p.setFirstStartValues("/data/Additional Data");
    EXPECT_DOUBLE_EQ(p.flatFee, 10.0);
    EXPECT_DOUBLE_EQ(p.CperT, 2.0);
    EXPECT_DOUBLE_EQ(p.maxLoss, 1000.0);
    EXPECT_DOUBLE_EQ(p.rfRate, 0.03);
    EXPECT_DOUBLE_EQ(p.maxLapse, 200.0);
    EXPECT_EQ(p.dataOptions, 2);
    EXPECT_EQ(p.graphSpeed, 2);
    EXPECT_EQ(p.defaultAsset, "(enter ticker name)");
    EXPECT_NE(p.CBOEURL.find("/delayedQuote/QuoteData.dat"), std::string::npos);
    EXPECT_EQ(p.dataPath, "/data/Additional Data");
}

TEST(Records, StockDescriptionAddsTheCommissionForSalesToo) {
    Asset a;
    a.asset = "XYZ";
    a.op_type = "Sell";
    a.op_amount = 100;
    a.op_bid = 20;
    a.op_commission = 10;
    a.makeDescription();
    EXPECT_EQ(a.description,
              "Sell 100 XYZ @ US$ 20.00 for a total of US$ 2010.00, including commissions of US$ 10.00");
    EXPECT_EQ(a.summary, "Sell 100 @ 20.00");

    Asset b;
    b.op_type = "buy";
    b.op_amount = 0;
    b.description = "kept";
    b.makeDescription();
    EXPECT_EQ(b.description, "kept");
    EXPECT_EQ(b.summary, "buy 0 @ .00");
}

TEST(Records, OptionTextsAndTimePremium) {
    Option o;
    o.asset = "XYZ";
    o.type = "Call";
    o.strike = 50;
    o.multiple = 100;
    o.expiration = DateTime::fromFields(2007, 1, 20, 23, 59);
    o.makeDescription();
    EXPECT_EQ(o.summary, "Jan 07 50.00 Call");
    EXPECT_EQ(o.description, "");

    o.op_type = "Buy";
    o.op_amount = 2;
    o.op_ask = 3.2;
    o.op_commission = 10;
    o.makeDescription();
    EXPECT_EQ(o.summary, "Buy 2 Jan 07 50.00 Call");
    EXPECT_EQ(o.description,
              "Buy 2 XYZ January 07 Call @ US$ 3.20 for a total of US$ 650.00, including commissions "
              "of US$ 10.00");

    o.op_type = "Sell";
    o.op_bid = 3.0;
    o.makeDescription();
    EXPECT_NE(o.description.find("total of US$ 590.00"), std::string::npos) << o.description;

    struct Case {
        double bid, ask, intrinsic, premium;
    } cases[] = {{1.2, 0, 1.0, 0.2}, {0, 0, 1.0, 0.0}, {1.0, 1.5, 0.5, 1.0}};
    for (const Case& c : cases) {
        Option q;
        q.bid = c.bid;
        q.ask = c.ask;
        q.intrinsic = c.intrinsic;
        q.findTimePremium();
        EXPECT_NEAR(q.timePremium, c.premium, 1e-12);
    }
}

// A weekly beside the monthly of the same month: once the chain knows two expirations share
// a month, every option's texts name the day; a mini option (10 shares) says its size.
TEST(Records, TextsNameTheDayWhereTwoExpirationsShareAMonthAndTheSizeOfAMini) {
    auto option = [](int day, double multiple) {
        auto o = std::make_shared<Option>();
        o->asset = "AAPL";
        o->type = "Call";
        o->strike = 110;
        o->multiple = multiple;
        o->expiration = DateTime::fromFields(2016, 11, day, 23, 59);
        o->makeDescription();
        return o;
    };
    Chain chain;
    chain.init();
    chain.loadedOptions = {option(18, 100), option(18, 10)};
    chain.getExpirations(DateTime::fromFields(2016, 11, 4, 16, 0));
    EXPECT_FALSE(chain.sharesMonths());
    EXPECT_EQ(chain.loadedOptions[0]->summary, "Nov 16 110.00 Call"); // one expiration a month: as ever
    EXPECT_EQ(chain.loadedOptions[1]->summary, "Nov 16 110.00 Call \u00D710");

    chain.loadedOptions.push_back(option(11, 100));
    chain.getExpirations(DateTime::fromFields(2016, 11, 4, 16, 0));
    EXPECT_TRUE(chain.sharesMonths());
    EXPECT_EQ(chain.loadedOptions[0]->summary, "18 Nov 16 110.00 Call");
    EXPECT_EQ(chain.loadedOptions[1]->summary, "18 Nov 16 110.00 Call \u00D710");
    EXPECT_EQ(chain.loadedOptions[2]->summary, "11 Nov 16 110.00 Call");

    // Held: the copy keeps naming the day; the mini's cost counts 10 shares.
    OptionPtr held = chain.loadedOptions[1]->cloneOption();
    held->op_type = "Buy";
    held->op_amount = 1;
    held->op_ask = 2.05;
    held->op_commission = 12;
    held->makeDescription();
    EXPECT_EQ(held->summary, "Buy 1 18 Nov 16 110.00 Call \u00D710");
    EXPECT_EQ(held->description,
              "Buy 1 AAPL 18 November 16 Call \u00D710 @ US$ 2.05 for a total of US$ 32.50, "
              "including commissions of US$ 12.00");
}

TEST(Records, AnOptionWithoutBidAndAskIsUnquoted) {
    struct Case {
        double bid, ask;
        bool unquoted;
    } cases[] = {{0, 0, true}, {-1, 0, true}, {0, 0.05, false}, {0.05, 0, false}, {1.2, 1.3, false}};
    for (const Case& c : cases) {
        Option o;
        o.bid = c.bid;
        o.ask = c.ask;
        EXPECT_EQ(o.unquoted(), c.unquoted) << c.bid << " / " << c.ask;
    }
}

TEST(Records, OptionTextsOfAYearAtTheEndsOfTheRange) {
    // A damaged file can put an expiration anywhere in DateTime's range.
    const std::pair<int, const char*> cases[] = {{-2147483000, "Jan -2147485000 50.00 Call"},
                                                 {2147483000, "Jan 2147481000 50.00 Call"}};
    for (const auto& [year, summary] : cases) {
        Option o;
        o.type = "Call";
        o.strike = 50;
        o.expiration = DateTime::fromFields(year, 1, 20, 23, 59);
        ASSERT_EQ(o.expiration.year(), year);
        o.makeDescription();
        EXPECT_EQ(o.summary, summary);
    }
}

TEST(Records, CloneCopiesEveryFieldAndCopyDateIsIndependent) {
    Option o;
    o.Ticker = "XYZ AB";
    o.strike = 25;
    o.tempVar = {1.5, 2.5};
    o.expiration = DateTime::fromFields(2006, 6, 17, 23, 59);
    o.currentDate = DateTime::fromFields(2006, 5, 1, 10, 0);
    o.op_type = "Buy";
    const OptionPtr c = Globals::copyOption(o);
    ASSERT_NE(c.get(), &o);
    EXPECT_EQ(c->Ticker, "XYZ AB");
    EXPECT_EQ(c->strike, 25);
    EXPECT_EQ(c->tempVar[1], 2.5);
    EXPECT_EQ(c->expiration, o.expiration);
    EXPECT_EQ(c->currentDate, o.currentDate);
    const AssetPtr asAsset = o.clone();
    ASSERT_TRUE(asAsset->isOption());
    EXPECT_EQ(static_cast<Option&>(*asAsset).tempVar[0], 1.5);

    const DateTime d = DateTime::fromFields(2006, 6, 17, 23, 59);
    const DateTime copy = Globals::copyDate(d);
    EXPECT_EQ(copy.totalSeconds(), d.totalSeconds());
    EXPECT_TRUE(Globals::sameDate(d, DateTime::fromFields(2006, 6, 17, 1, 0)));
    EXPECT_FALSE(Globals::sameDate(d, DateTime::fromFields(2006, 6, 18, 1, 0)));
}
