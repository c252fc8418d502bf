#pragma once

namespace Business::Reports {

// Tells the newest of overlapping loads: only the load that started last may store its results or
// show its failure, so one period's figures never show under another period's label.
class LoadGeneration
{
public:
    int begin() { return ++m_current; }
    bool isCurrent(int generation) const { return generation == m_current; }

private:
    int m_current = 0;
};

} // namespace Business::Reports
