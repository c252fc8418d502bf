#pragma once

namespace Customers {

// Tells the answer to the latest request from older ones still on their way: each request takes a
// token, and only the newest token's answer may be shown. A slow answer for "ab" then cannot
// replace the answer for "abc" that came first.
class LatestAnswer
{
public:
    int issue() { return ++m_latest; }
    bool isLatest(int token) const { return token == m_latest; }

private:
    int m_latest = 0;
};

} // namespace Customers
