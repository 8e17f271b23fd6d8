// When the fast engines spread a run over several threads, and what the
// tests see of it.
#pragma once

// Small images run on one thread: waking a team of threads costs more than
// their whole pass. The equivalence tests switch that off, so that the
// small awkward shapes they check run on several threads as well. Not to be
// changed while a filter runs.
bool SmallImagesStayOnOneThread();
void SetSmallImagesStayOnOneThread(bool stay);

// The number of threads in the team of the fast engines' last parallel
// pass; called from inside the pass. The tests read it to see that a run
// they mean to spread really was.
void RecordTeamSize(int threads);
int LastTeamSize();
