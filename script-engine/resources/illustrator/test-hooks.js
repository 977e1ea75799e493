// Hooks a development build may use to watch runs; none are needed here.
