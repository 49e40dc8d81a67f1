/* The baseline of the whole-run benchmark: a Windows program that does nothing, built and
   started the way the agent is. */
int main(void) { return 0; }
